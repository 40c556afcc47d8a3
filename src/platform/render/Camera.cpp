/*
 * Keeps a registry of live cameras and converts points between world, screen and viewport space.
 * The constructor and destructor maintain the registry; allCameras filters and sorts it afresh on
 * each call, and main picks from that result. The conversions start from pixelRect, so they follow
 * the target's size at the moment of the call. Drawing is handed to RenderSystem.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"

namespace lq {

namespace {
uint64_t g_cameraOrder = 1;
// A function-local static is built on first use, so the list exists however early a camera is
// constructed.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> all;
    return all;
}
} // namespace

Camera::Camera() : order_(g_cameraOrder++) {
    Cameras().push_back(this);
}

Camera::~Camera() {
    auto& c = Cameras();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    Scene* scene = Scene::Current();
    for (Camera* c : Cameras()) {
        // Registration happens in the constructor, so a listed camera may have no object yet; test
        // that before using go.
        GameObject* go = c->gameObject();
        if (!go || go->scene() != scene || go->IsDestroying() || c->IsDestroying() ||
            !c->isActiveAndEnabled())
            continue;
        out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
        // Depths 1, 0, 0 with orders 1, 2, 3 sort to orders 2, 3, 1.
        return a->depth != b->depth ? a->depth < b->depth : a->order_ < b->order_;
    });
    return out;
}

Camera* Camera::main() {
    auto all = allCameras();
    // With several tagged cameras the lowest depth wins, since the list is already sorted.
    for (Camera* c : all)
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

Rect Camera::pixelRect() const {
    float w = targetTexture ? float(targetTexture->width()) : float(Screen::width());
    float h = targetTexture ? float(targetTexture->height()) : float(Screen::height());
    return Rect(std::round(rect.x * w), std::round(rect.y * h), std::round(rect.width * w),
                std::round(rect.height * h));
}

int Camera::pixelWidth() const {
    return int(pixelRect().width);
}
int Camera::pixelHeight() const {
    return int(pixelRect().height);
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A viewport without height falls back to 9:16.
    return r.height > 0 ? r.width / r.height : 0.5625f;
}

float Camera::pixelsPerUnit() const {
    // The view is two half-heights tall: 1280 pixels at size 8 give 1280 / 16 = 80. The floor
    // keeps a zero or negative size from dividing by zero.
    return pixelRect().height / (2.0f * std::max(1e-4f, orthographicSize));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    Rect r = pixelRect();
    float ppu = pixelsPerUnit();
    // Offset from the viewport centre in world units: at 80 pixels per unit, x = 720 in a 720-wide
    // view gives 360 / 80 = 4.5.
    Vector3 local{(s.x - r.x - r.width / 2) / ppu, (s.y - r.y - r.height / 2) / ppu, s.z};
    const Transform* t = transform();
    if (!t) return local;
    return t->position() + t->rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    Rect r = pixelRect();
    float ppu = pixelsPerUnit();
    const Transform* t = transform();
    // Undoes ScreenToWorldPoint in reverse order: subtract the position first, then unrotate.
    Vector3 local = t ? t->rotation().Inverse() * (w - t->position()) : w;
    return {r.x + r.width / 2 + local.x * ppu, r.y + r.height / 2 + local.y * ppu, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    Rect r = pixelRect();
    return ScreenToWorldPoint({r.x + v.x * r.width, r.y + v.y * r.height, v.z});
}

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
    Rect r = pixelRect();
    Vector3 s = WorldToScreenPoint(w);
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

void Camera::Render() {
    RenderSystem::RenderCamera(*this);
}

LQ_REFLECT(Camera) {
    // These numbers must match the enumerators' order in CameraClearFlags.
    ReflectEnum<CameraClearFlags>({{"SolidColor", 0}, {"Depth", 1}, {"Nothing", 2}});
    Reflect<Camera>("Camera")
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("clearFlags", &Camera::clearFlags)
        .field("depth", &Camera::depth)
        .field("cullingMask", &Camera::cullingMask);
}

} // namespace lq
