#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Drawable.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Window.h"

namespace lq {

using namespace render_internal;

std::vector<Drawable*> RenderSystem::SortedFor(const Camera* camera) {
    struct Item {
        Drawable* d;
        int layer, order;
        float z;
        uint64_t seq;
    };
    std::vector<Item> items;
    Scene* scene = Scene::Current();
    for (Drawable* d : Drawable::All()) {
        GameObject* go = d->drawObject();
        if (!go || go->scene() != scene || go->IsDestroying()) continue;
        if (!d->drawVisible() || !d->DrawnBy(camera)) continue;
        items.push_back({d, d->drawSortingLayer(), d->drawSortingOrder(), d->drawZ(), d->drawSequence()});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z; // farther from the camera first
        return a.seq < b.seq;
    });
    std::vector<Drawable*> out;
    out.reserve(items.size());
    for (auto& i : items)
        out.push_back(i.d);
    return out;
}

void RenderSystem::RenderCamera(const Camera& cam) {
    bool toTexture = cam.targetTexture != nullptr;
    Window* w = toTexture ? Window::Device() : Window::Current();
    if (!w || !w->sdlRenderer()) return;
    SDL_Renderer* r = w->sdlRenderer();

    SDL_Texture* prevTarget = SDL_GetRenderTarget(r);
    SDL_Rect prevViewport;
    SDL_RenderGetViewport(r, &prevViewport);

    Rect pr = cam.pixelRect();
    SDL_Rect vp;
    if (toTexture) {
        SDL_Texture* tex = cam.targetTexture->DeviceTexture(r);
        if (!tex) return;
        SDL_SetRenderTarget(r, tex);
        int th = cam.targetTexture->height();
        vp = {int(pr.x), int(th - pr.y - pr.height), int(pr.width), int(pr.height)};
    } else {
        SDL_SetRenderTarget(r, nullptr);
        Rect gv = w->gameViewport();
        vp = {int(gv.x + pr.x), int(gv.y + gv.height - pr.y - pr.height), int(pr.width), int(pr.height)};
    }
    SDL_RenderSetViewport(r, &vp);
    SDL_RenderSetClipRect(r, nullptr);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        SDL_Color c = ToSdl(cam.backgroundColor);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    }
    {
        DrawContext ctx(r, &cam, vp.w, vp.h);
        for (Drawable* d : SortedFor(&cam))
            d->Draw(ctx);
    }
    SDL_SetRenderTarget(r, prevTarget);
    SDL_RenderSetViewport(r, &prevViewport);
}

void RenderSystem::Render() {
    Scene* scene = Scene::Current();
    Window* w = Window::Current();
    FrameStats() = {};
    if (!w || !w->sdlRenderer()) {
        if (scene) scene->CallOnGUI();
        lastDrawCalls = lastTriangles = 0;
        return;
    }
    w->BeginFrame();
    auto cams = Camera::allCameras();
    // Off-screen cameras first, so screen cameras can show what they drew this frame.
    for (Camera* c : cams)
        if (c->targetTexture) RenderCamera(*c);
    for (Camera* c : cams)
        if (!c->targetTexture) RenderCamera(*c);
    {
        Rect gv = w->gameViewport();
        DrawContext ctx(w->sdlRenderer(), nullptr, int(gv.width), int(gv.height));
        for (Drawable* d : SortedFor(nullptr))
            d->Draw(ctx);
        ctx.Flush();
        if (scene) scene->CallOnGUI();
    }
    lastDrawCalls = FrameStats().drawCalls;
    lastTriangles = FrameStats().triangles;
    if (present) w->Present();
}

} // namespace lq
