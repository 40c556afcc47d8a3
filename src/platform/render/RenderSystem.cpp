/*
 * Draws the current scene's drawables as a frame, either now or when someone reads the picture.
 * Render goes straight to DrawFrame; SkipRender runs only the layout and label steps, raises the
 * skip counter and leaves the system in a file-wide pointer, from which DrawPendingFrame later
 * draws the window and DrawPendingTarget a single texture. DrawFrame and DrawPendingTarget both
 * draw cameras through RenderCamera, which takes its drawables from SortedFor. One system at most
 * is pending, and the destructor clears the pointer if it is the one.
 */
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

namespace {
RenderSystem* g_pending = nullptr; // the system whose last frame is not drawn yet
uint64_t g_skipped = 0;            // frames put off so far; render textures remember theirs

bool Candidate(Drawable* d, const Scene* scene) {
    GameObject* go = d->drawObject();
    return go && go->scene() == scene && !go->IsDestroying() && d->drawVisible();
}
} // namespace

void (*RenderSystem::replayLabels)() = nullptr;

RenderSystem::~RenderSystem() {
    if (g_pending == this) g_pending = nullptr;
}

uint64_t RenderSystem::skippedFrames() {
    return g_skipped;
}

// Copies the sort keys once per drawable, then sorts back to front. Layer outranks order and order
// outranks depth: layer 0, order 5 comes before layer 1, order 0, and with both equal z 10 comes
// before z 2.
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
        if (!Candidate(d, scene) || !d->DrawnBy(camera)) continue;
        items.push_back({d, d->drawSortingLayer(), d->drawSortingOrder(), d->drawZ(), d->drawSequence()});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z; // farther from the camera first
        // std::sort is not stable, so without this last key drawables with equal keys could swap
        // places between frames.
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
        // Nothing has to be put back on this return: target and viewport are still the caller's.
        if (!tex) return;
        // Marks the texture as holding the latest put-off frame, so DrawPendingTarget does not
        // draw it again.
        cam.targetTexture->drawnSkip_ = g_skipped;
        SDL_SetRenderTarget(r, tex);
        int th = cam.targetTexture->height();
        // Camera rects count y from the bottom and SDL from the top: in a texture 100 high, a rect
        // at y 10 with height 30 starts at row 60.
        vp = {int(pr.x), int(th - pr.y - pr.height), int(pr.width), int(pr.height)};
    } else {
        SDL_SetRenderTarget(r, nullptr);
        Rect gv = w->gameViewport();
        // The same flip, moved by the game viewport's place in the window: with gv.y 20 and
        // gv.height 960, a rect at y 0 with height 480 starts at 500.
        vp = {int(gv.x + pr.x), int(gv.y + gv.height - pr.y - pr.height), int(pr.width), int(pr.height)};
    }
    SDL_RenderSetViewport(r, &vp);
    SDL_RenderSetClipRect(r, nullptr);
    {
        DrawContext ctx(r, &cam, vp.w, vp.h, toTexture ? nullptr : w->softwareTarget());
        if (cam.clearFlags == CameraClearFlags::SolidColor) ctx.ClearBeforeFirstDraw(cam.backgroundColor);
        for (Drawable* d : SortedFor(&cam))
            d->Draw(ctx);
    }
    SDL_SetRenderTarget(r, prevTarget);
    // A viewport applies to the current target, so it is restored after the target.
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
    DrawFrame(*w, scene, true);
}

void RenderSystem::SkipRender() {
    Window* w = Window::Current();
    if (!w || !w->sdlRenderer()) {
        Render(); // nothing to draw anyway: the labels run as they always do
        return;
    }
    PrepareUndrawn();
    if (Scene* scene = Scene::Current()) scene->CallOnGUI(); // no DrawContext: labels are recorded
    // Every texture drawn earlier now holds an older number. One marked 4 is redrawn on its first
    // read at 5, and a second read finds 5 and returns.
    ++g_skipped;
    g_pending = this;
    pendingWindow_ = w;
}

void RenderSystem::PrepareUndrawn() {
    // Whatever a draw does that the game can see (canvas layout) happens for every drawable a
    // camera or the overlay pass would have drawn.
    Scene* scene = Scene::Current();
    auto cams = Camera::allCameras();
    for (Drawable* d : Drawable::All()) {
        if (!d->preparesUndrawn() || !Candidate(d, scene)) continue;
        bool drawn = d->DrawnBy(nullptr);
        // Stops at the first camera that shows the drawable, so several cameras still prepare it
        // once.
        for (size_t i = 0; i < cams.size() && !drawn; ++i)
            drawn = d->DrawnBy(cams[i]);
        if (drawn) d->PrepareUndrawn();
    }
}

void RenderSystem::DrawPendingFrame(Window& window) {
    RenderSystem* sys = g_pending;
    if (!sys || sys->pendingWindow_ != &window) return;
    // Cleared before drawing, so a read made during the draw cannot start this frame again.
    g_pending = nullptr;
    sys->DrawFrame(window, Scene::Current(), false);
}

// Leaves the frame pending, because the window and other textures may still need their drawing.
void RenderSystem::DrawPendingTarget(RenderTexture& target) {
    RenderSystem* sys = g_pending;
    if (!sys || target.drawnSkip_ == g_skipped) return;
    for (Camera* c : Camera::allCameras())
        if (c->targetTexture.get() == &target) RenderCamera(*c);
}

void RenderSystem::DrawFrame(Window& window, Scene* scene, bool runGui) {
    Window* w = &window;
    FrameStats() = {};
    if (g_pending == this) g_pending = nullptr; // this frame is drawn now
    auto cams = Camera::allCameras();
    // A screen camera that clears its whole viewport to an opaque colour makes the window's clear
    // of the viewport wasted work.
    bool covered = false;
    for (Camera* c : cams) {
        Rect pr = c->pixelRect();
        Rect gv = w->gameViewport();
        // The rect is relative to the game viewport: in one of 540 x 960, a rect at 0, 0 of that
        // size covers it, while one 480 high does not.
        if (!c->targetTexture && c->clearFlags == CameraClearFlags::SolidColor &&
            c->backgroundColor.a >= 1.0f && pr.x <= 0 && pr.y <= 0 && pr.width >= gv.width &&
            pr.height >= gv.height)
            covered = true;
    }
    w->BeginFrame(covered);
    // Off-screen cameras first, so screen cameras can show what they drew this frame.
    for (Camera* c : cams)
        if (c->targetTexture) RenderCamera(*c);
    for (Camera* c : cams)
        if (!c->targetTexture) RenderCamera(*c);
    {
        Rect gv = w->gameViewport();
        DrawContext ctx(w->sdlRenderer(), nullptr, int(gv.width), int(gv.height), w->softwareTarget());
        for (Drawable* d : SortedFor(nullptr))
            d->Draw(ctx);
        ctx.Flush();
        if (runGui) {
            if (scene) scene->CallOnGUI();
        } else if (replayLabels) {
            replayLabels();
        }
    }
    lastDrawCalls = FrameStats().drawCalls;
    lastTriangles = FrameStats().triangles;
    if (present) w->Present();
}

} // namespace lq
