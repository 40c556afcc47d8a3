#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace lq {

LQ_REFLECT(Canvas) {
    RegisterUiEnums();
    Reflect<Canvas>("Canvas")
        .field("renderMode", &Canvas::renderMode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("planeDistance", &Canvas::planeDistance)
        .field("sortingLayerName", &Canvas::sortingLayerName)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting);
}

namespace {
// Every live canvas: finding canvases walks this short list, not every component of the scene.
std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> all;
    return all;
}

// Whether an enabled canvas sits on `go` (what a parent canvas is for nesting).
Canvas* EnabledCanvasOn(const GameObject* go) {
    for (Canvas* c : Live())
        if (c->gameObject() == go && c->enabled()) return c;
    return nullptr;
}
} // namespace

Canvas::Canvas() {
    Live().push_back(this);
}

Canvas::~Canvas() {
    auto& all = Live();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    // Rects under a new canvas measure against the screen at once, not from the first frame on.
    UpdateRootRect();
    if (Scene* s = gameObject()->scene()) s->GetOrAddSystem<EventSystem>();
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (EnabledCanvasOn(t->gameObject())) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = EnabledCanvasOn(t->gameObject())) root = c;
    return root;
}

RectTransform* Canvas::rectTransform() const {
    return GetComponent<RectTransform>();
}

const Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay:
        return nullptr;
    case RenderMode::ScreenSpaceCamera:
        return root->worldCamera.get();
    case RenderMode::WorldSpace:
        return root->worldCamera ? root->worldCamera.get() : Camera::main();
    }
    return nullptr;
}

Vector2 Canvas::screenSize() const {
    if (renderMode == RenderMode::ScreenSpaceCamera)
        if (const Camera* cam = worldCamera.get()) {
            Rect r = cam->pixelRect();
            return {r.width, r.height};
        }
    return {float(Screen::width()), float(Screen::height())};
}

void Canvas::UpdateLayout() {
    if (!rectTransform()) return;
    UpdateRootRect();
    LayoutRebuilder::Rebuild(transform(), false);
}

void Canvas::UpdateRootRect() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    if (isRootCanvas() && renderMode != RenderMode::WorldSpace) {
        Vector2 screen = screenSize();
        if (auto* s = GetComponent<CanvasScaler>(); s && s->enabled()) SetScaleFactor(s->ScaleFor(screen));
        const float sf = scaleFactor_;
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {screen.x / sf, screen.y / sf};
        Transform* t = transform();
        Vector3 pos;
        Quaternion rot;
        Vector3 scale;
        if (const Camera* cam = eventCamera()) {
            Rect pr = cam->pixelRect();
            pos = cam->ScreenToWorldPoint({pr.x + pr.width / 2, pr.y + pr.height / 2, planeDistance});
            rot = cam->transform()->rotation();
            float worldPerPixel = pr.height > 0 ? 2.0f * cam->orthographicSize / pr.height : 1.0f;
            scale = Vector3{sf, sf, sf} * worldPerPixel;
        } else {
            pos = {screen.x / 2, screen.y / 2, 0};
            scale = {sf, sf, 1};
        }
        if (t->position() != pos) t->SetPosition(pos);
        if (!(t->rotation() == rot)) t->SetRotation(rot);
        if (t->localScale() != scale) t->SetLocalScale(scale);
    }
}

void Canvas::ForceUpdateCanvases() {
    Scene* scene = Scene::Current();
    if (!scene) return;
    // A copy: laying out never makes canvases, but a layout callback might.
    std::vector<Canvas*> all = Live();
    for (Canvas* c : all) {
        GameObject* go = c->gameObject();
        if (!go || go->scene() != scene || go->IsDestroying() || c->IsDestroying() ||
            !go->activeInHierarchy())
            continue;
        if (c->enabled() && c->isRootCanvas()) c->UpdateLayout();
    }
}

bool Canvas::drawVisible() const {
    return isActiveAndEnabled() && (overrideSorting || isRootCanvas());
}

int Canvas::drawSortingLayer() const {
    return SortingLayer::GetLayerValueFromName(sortingLayerName);
}

int Canvas::drawSortingOrder() const {
    return sortingOrder;
}

float Canvas::drawZ() const {
    return transform()->position().z;
}

bool Canvas::DrawnBy(const Camera* camera) const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay:
        return camera == nullptr;
    case RenderMode::ScreenSpaceCamera:
        return root->worldCamera ? camera == root->worldCamera.get() : camera == nullptr;
    case RenderMode::WorldSpace:
        return camera && camera->cullingMask.Contains(gameObject()->layer);
    }
    return false;
}

namespace {

bool SortsOnItsOwn(const GameObject* go) {
    for (auto* c : go->GetComponents<Canvas>())
        if (c->enabled() && c->overrideSorting) return true;
    return false;
}

Rect PixelBounds(const RectTransform& rt, const UiPaint& p) {
    Vector3 w[4];
    rt.GetWorldCorners(w);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& c : w) {
        Vector2 px = p.ToPixel(c);
        x0 = std::min(x0, px.x), y0 = std::min(y0, px.y), x1 = std::max(x1, px.x), y1 = std::max(y1, px.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

float GroupAlpha(const GameObject* go, float alpha) {
    for (auto* g : go->GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
    }
    return alpha;
}

struct Painter {
    UiPaint& paint;
    bool clipped = false;
    Rect clip;

    void Visit(GameObject* go, float alpha, bool isStart) {
        if (!go->activeInHierarchy() || go->IsDestroying()) return;
        if (!isStart && SortsOnItsOwn(go)) return;
        alpha = GroupAlpha(go, alpha);
        if (alpha <= 0) return; // nothing below can show
        bool pushed = false;
        Rect saved = clip;
        bool savedClipped = clipped;
        if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled())
            if (auto* rt = go->GetComponent<RectTransform>()) {
                Rect r = PixelBounds(*rt, paint);
                clip = clipped ? Intersect(clip, r) : r;
                clipped = true;
                paint.ctx.PushClipRect(clip);
                pushed = true;
            }
        for (auto& c : go->components()) {
            auto* g = ComponentAs<Graphic>(c.get());
            if (!g || !g->enabled() || g->IsDestroying()) continue;
            if (clipped) {
                RectTransform* rt = g->rectTransform();
                if (!rt || !Overlaps(PixelBounds(*rt, paint), clip)) continue;
            }
            paint.groupAlpha = alpha;
            g->Paint(paint);
        }
        for (Transform* child : go->transform()->children())
            Visit(child->gameObject(), alpha, false);
        if (pushed) paint.ctx.PopClipRect();
        clip = saved;
        clipped = savedClipped;
    }
};

struct Picker {
    Vector2 screen;
    std::vector<Graphic*>& out;

    void Visit(GameObject* go, bool isStart) {
        if (!go->activeInHierarchy() || go->IsDestroying()) return;
        if (!isStart && SortsOnItsOwn(go)) return;
        if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled())
            if (auto* rt = go->GetComponent<RectTransform>(); rt && !rt->ContainsScreenPoint(screen)) return;
        for (auto& c : go->components()) {
            auto* g = ComponentAs<Graphic>(c.get());
            if (!g || !g->enabled() || !g->raycastTarget || g->IsDestroying()) continue;
            RectTransform* rt = g->rectTransform();
            Vector2 local;
            if (!rt || !rt->ScreenPointToLocal(screen, local) || !g->HitTest(local)) continue;
            if (!CanvasGroup::BlocksRaycastsAt(go)) continue;
            out.push_back(g);
        }
        for (Transform* child : go->transform()->children())
            Visit(child->gameObject(), false);
    }
};

} // namespace

void Canvas::PrepareUndrawn() {
    if (isRootCanvas()) UpdateLayout();
}

void Canvas::Draw(DrawContext& ctx) {
    PrepareUndrawn();
    UiPaint paint{ctx, ctx.camera() ? DrawSpace::World : DrawSpace::Screen, 1};
    Painter painter{paint, false, Rect()};
    Transform* parent = transform()->parent();
    float alpha = parent ? CanvasGroup::AlphaAt(parent->gameObject()) : 1.0f;
    painter.Visit(gameObject(), alpha, true);
}

void Canvas::Raycast(Vector2 screen, std::vector<Graphic*>& out) const {
    // A nested canvas still sits inside the masks above it.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* m = t->gameObject()->GetComponent<RectMask2D>(); m && m->enabled())
            if (auto* rt = t->gameObject()->GetComponent<RectTransform>();
                rt && !rt->ContainsScreenPoint(screen))
                return;
    Picker picker{screen, out};
    picker.Visit(gameObject(), true);
}

} // namespace lq
