/*
 * Places, lays out, paints and hit-tests a tree of UI objects. A root canvas first fits its rect
 * to the screen or camera, then runs layout passes until one changes nothing, and skips further
 * passes while the recorded inputs stay the same. Both steps cache what they looked up and refresh
 * it when the shape clock moves. Painting and picking walk the same tree in the same order and
 * stop at nested canvases that sort on their own, which draw and raycast for themselves.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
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
    SetPreparesUndrawn();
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

// Only enabled canvases above count, so disabling a parent canvas makes the nested one a root. The
// canvas's own enabled state plays no part.
bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (EnabledCanvasOn(t->gameObject())) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // The walk goes on to the top and each enabled canvas found replaces the last, so the
    // outermost one wins; with none above, the canvas is its own root.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = EnabledCanvasOn(t->gameObject())) root = c;
    return root;
}

RectTransform* Canvas::rectTransform() const {
    return GetComponent<RectTransform>();
}

// The root's mode decides for nested canvases too. A null result means screen pixels are used
// directly, which also covers a ScreenSpaceCamera root with no camera set.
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

// Writes values to the record, or compares them with it; numbers are compared bit for bit, so
// a pass over identical inputs is the only thing ever left out.
class Canvas::Probe {
  public:
    // Recording empties the old lists first; comparing leaves them alone and walks them with n_
    // and t_.
    Probe(Canvas& c, bool record) : c_(c), record_(record) {
        if (record) c.probed_.clear(), c.probedText_.clear();
    }
    void Put(float f) {
        // Comparing bits means a NaN equals the same NaN, which a float comparison would report as
        // changed in every pass; 0 and -0 count as different.
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        if (record_)
            c_.probed_.push_back(b);
        else if (n_ >= c_.probed_.size() || c_.probed_[n_] != b)
            same_ = false;
        ++n_;
    }
    void Put(const std::string& s) {
        if (record_)
            c_.probedText_.push_back(s);
        else if (t_ >= c_.probedText_.size() || c_.probedText_[t_] != s)
            same_ = false;
        ++t_;
    }
    bool same() const { return same_; }
    // The counts matter as well: if six numbers were recorded and only the first four are put now,
    // each one matches but the input has shrunk.
    bool Finish() const { return same_ && n_ == c_.probed_.size() && t_ == c_.probedText_.size(); }

  private:
    Canvas& c_;
    bool record_;
    size_t n_ = 0, t_ = 0;
    bool same_ = true;
};

void Canvas::CollectLayoutNodes() {
    // The objects LayoutRebuilder visits: this one and every child that is active itself.
    nodes_.clear();
    nodeRects_.clear();
    extras_.clear();
    // An explicit stack gives a parent-first walk. Children are pushed last to first, so the first
    // child is popped first and the nodes keep sibling order.
    std::vector<Transform*> stack{transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* go = t->gameObject();
        nodes_.push_back(t);
        nodeRects_.push_back(go->GetComponent<RectTransform>());
        LayoutExtra x{nullptr, nullptr, nullptr};
        if (auto* f = go->GetComponent<ContentSizeFitter>(); f && f->enabled()) {
            x.fitter = f;
            x.text = go->GetComponent<Text>();
        }
        if (auto* g = go->GetComponent<LayoutGroup>(); g && g->enabled()) x.group = g;
        if (x.fitter || x.group) extras_.push_back(x);
        const auto& kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if ((*it)->gameObject()->activeSelf()) stack.push_back(*it);
    }
    nodesClock_ = GameObject::shapeClock();
    // The record is matched to nodes_ by index, so a new node list makes the old record
    // meaningless.
    probedValid_ = settled_ = false;
}

// With record set, stores the state of the collected nodes and returns true; otherwise compares
// against the stored state and returns whether all of it matches. Comparing needs a record made
// from the current nodes_, which probedValid_ vouches for. A setting that affects layout but is
// not put here would not trigger a new pass when it changes.
bool Canvas::ProbeLayout(bool record) {
    if (record) probedNodes_.resize(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        // Zeroed because the whole struct is compared with memcmp: a node without a RectTransform
        // leaves slots 3 to 12 unset, and they must match from one probe to the next.
        NodeState s{};
        Vector3 lp = nodes_[i]->localPosition();
        s.v[0] = lp.x, s.v[1] = lp.y, s.v[2] = lp.z;
        if (const RectTransform* rt = nodeRects_[i]) {
            s.v[3] = rt->anchorMin.x, s.v[4] = rt->anchorMin.y, s.v[5] = rt->anchorMax.x,
            s.v[6] = rt->anchorMax.y;
            s.v[7] = rt->anchoredPosition.x, s.v[8] = rt->anchoredPosition.y;
            s.v[9] = rt->sizeDelta.x, s.v[10] = rt->sizeDelta.y, s.v[11] = rt->pivot.x, s.v[12] = rt->pivot.y;
        }
        if (record)
            probedNodes_[i] = s;
        else if (std::memcmp(&s, &probedNodes_[i], sizeof s) != 0)
            return false;
    }
    Probe p(*this, record);
    // The root's rect as its parent sees it (a world canvas may stretch inside a parent rect).
    if (const RectTransform* rt = nodeRects_.front()) {
        Rect r = rt->rect();
        p.Put(r.x), p.Put(r.y), p.Put(r.width), p.Put(r.height);
    }
    for (const LayoutExtra& x : extras_) {
        if (const ContentSizeFitter* f = x.fitter) {
            p.Put(float(int(f->horizontalFit))), p.Put(float(int(f->verticalFit)));
            if (const Text* t = x.text) {
                p.Put(t->text);
                p.Put(float(t->fontSize)), p.Put(float(t->bold)), p.Put(float(int(t->alignment)));
                p.Put(t->lineSpacing), p.Put(float(int(t->horizontalOverflow)));
            }
        }
        if (const LayoutGroup* g = x.group) {
            scratch_.clear();
            g->AppendSettings(scratch_);
            for (float f : scratch_)
                p.Put(f);
        }
        // Stops at the first differing node, so a changed layout does not pay for the whole
        // comparison.
        if (!record && !p.same()) return false;
    }
    return record || p.Finish();
}

// After a change it takes two passes to come to rest. The first runs and records the state it
// leaves; the next call finds that state unchanged, runs again and, if nothing moved, sets
// settled_. From the third call on, the pass is skipped until the probe sees a difference.
void Canvas::UpdateLayout() {
    UpdateRootRect();
    if (!rootRect_) return;
    if (!gameObject()->activeInHierarchy()) return; // nothing under it is laid out
    if (GameObject::shapeClock() != nodesClock_) CollectLayoutNodes();
    const bool unchanged = probedValid_ && ProbeLayout(false);
    if (unchanged && settled_) return;
    LayoutRebuilder::Rebuild(transform(), false);
    ++layoutPasses_;
    if (GameObject::shapeClock() != nodesClock_) {
        CollectLayoutNodes(); // the pass changed the tree: look again next time
        return;
    }
    // A pass that started from the recorded state and changed nothing has settled the layout.
    settled_ = unchanged && ProbeLayout(false);
    // The state after the pass becomes the new baseline, so the next call can tell whether
    // anything outside the pass has touched it.
    if (!settled_) ProbeLayout(true);
    probedValid_ = true;
}

// Gathers what the root placement depends on, and also the rect fields and transform version it
// writes, so that an outside edit to those brings the placement back. The key starts zeroed
// because it is compared with memcmp and some slots stay unused. With scaler, camera and target
// texture all present, 27 floats are put; k.v needs room for them and for any added later.
Canvas::RootKey Canvas::MakeRootKey(RectTransform* rt, const CanvasScaler* scaler) const {
    RootKey k{};
    float* v = k.v;
    auto put = [&v](float f) { *v++ = f; };
    auto put2 = [&put](Vector2 p) { put(p.x), put(p.y); };
    put(float(int(renderMode)));
    put(float(Screen::width())), put(float(Screen::height()));
    put(scaleFactor_), put(planeDistance);
    put2(rt->anchorMin), put2(rt->anchorMax), put2(rt->pivot), put2(rt->sizeDelta);
    if (scaler && scaler->enabled()) {
        put(1), put(float(int(scaler->uiScaleMode))), put(scaler->scaleFactor);
        put2(scaler->referenceResolution);
        put(float(int(scaler->screenMatchMode))), put(scaler->matchWidthOrHeight);
    }
    if (renderMode == RenderMode::ScreenSpaceCamera)
        if (const Camera* cam = worldCamera.get()) {
            k.camera = cam;
            k.cameraVersion = cam->transform()->version();
            put(cam->rect.x), put(cam->rect.y), put(cam->rect.width), put(cam->rect.height);
            put(cam->orthographicSize);
            if (const auto& tex = cam->targetTexture) put(float(tex->width())), put(float(tex->height()));
        }
    k.ownVersion = transform()->version();
    return k;
}

void Canvas::UpdateRootRect() {
    // The component lookups and the walk up the parents are repeated only when the shape clock has
    // moved. The key is dropped with them, which forces a fresh placement.
    if (rootClock_ != GameObject::shapeClock()) {
        rootClock_ = GameObject::shapeClock();
        rootRect_ = rectTransform();
        rootScaler_ = GetComponent<CanvasScaler>();
        isRoot_ = isRootCanvas();
        rootKeyValid_ = false;
    }
    RectTransform* rt = rootRect_;
    // Nested and world-space canvases keep the rect they were given.
    if (!rt || !isRoot_ || renderMode == RenderMode::WorldSpace) return;
    // The placement only changes with what it is worked out from: skip the sums when none did.
    RootKey key = MakeRootKey(rt, rootScaler_);
    if (rootKeyValid_ && std::memcmp(&key, &rootKey_, sizeof key) == 0) return;
    Vector2 screen = screenSize();
    // Has to come before sf is read, since the size and the scale below both use the new factor.
    if (rootScaler_ && rootScaler_->enabled()) SetScaleFactor(rootScaler_->ScaleFor(screen));
    const float sf = scaleFactor_;
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    // The rect is in canvas units and the scale turns them back into pixels: a 1920x1080 screen
    // with a factor of 2 gives a 960x540 rect drawn at scale 2.
    rt->sizeDelta = {screen.x / sf, screen.y / sf};
    Transform* t = transform();
    Vector3 pos;
    Quaternion rot;
    Vector3 scale;
    if (const Camera* cam = eventCamera()) {
        Rect pr = cam->pixelRect();
        pos = cam->ScreenToWorldPoint({pr.x + pr.width / 2, pr.y + pr.height / 2, planeDistance});
        rot = cam->transform()->rotation();
        // orthographicSize is half the view height in world units. With size 5 and 1000 pixels,
        // one pixel is 0.01 units, and a factor of 2 gives a scale of 0.02. A camera with no pixel
        // height falls back to 1 to avoid dividing by zero.
        float worldPerPixel = pr.height > 0 ? 2.0f * cam->orthographicSize / pr.height : 1.0f;
        scale = Vector3{sf, sf, sf} * worldPerPixel;
    } else {
        // Without a camera one world unit stands for one pixel, so the centre of the rect goes to
        // the centre of the screen.
        pos = {screen.x / 2, screen.y / 2, 0};
        scale = {sf, sf, 1};
    }
    if (t->position() != pos) t->SetPosition(pos);
    if (!(t->rotation() == rot)) t->SetRotation(rot);
    if (t->localScale() != scale) t->SetLocalScale(scale);
    // Taken again after the writes, because the key holds the scale factor, rect fields and
    // transform version just changed; keeping the earlier key would make the next call place
    // everything again.
    rootKey_ = MakeRootKey(rt, rootScaler_);
    rootKeyValid_ = true;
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
        // Nested canvases are left out, as the layout of their root starts above them and walks
        // down through them.
        if (c->enabled() && c->isRootCanvas()) c->UpdateLayout();
    }
}

// A nested canvas without overrideSorting is painted as part of the canvas above it, so drawing it
// separately would show it twice.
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

// A null camera stands for the pass drawn straight to the screen. A ScreenSpaceCamera root without
// a camera joins that pass, in line with eventCamera. In world space the layer tested is this
// canvas's own, not the root's.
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

// Painter and Picker both use this as their boundary, which keeps what can be hit the same as what
// each canvas paints.
bool SortsOnItsOwn(const GameObject* go) {
    for (auto* c : go->GetComponents<Canvas>())
        if (c->enabled() && c->overrideSorting) return true;
    return false;
}

Rect PixelBounds(const RectTransform& rt, const UiPaint& p) {
    Vector3 w[4];
    rt.GetWorldCorners(w);
    // The extremes start reversed so that the first corner sets all four. The result is an
    // axis-aligned box, so a rotated rect gets bounds larger than itself.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& c : w) {
        Vector2 px = p.ToPixel(c);
        x0 = std::min(x0, px.x), y0 = std::min(y0, px.y), x1 = std::max(x1, px.x), y1 = std::max(y1, px.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Overlaps(const Rect& a, const Rect& b) {
    // Strict comparisons: boxes that only share an edge, such as 0 to 10 and 10 to 20, do not
    // overlap.
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Disjoint rects would give a negative size: 0 to 10 and 20 to 30 yield x0 = 20 and x1 = 10,
    // which is clamped to a width of 0.
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

float GroupAlpha(const GameObject* go, float alpha) {
    for (auto* g : go->GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // A group of 0.4 under a gathered alpha of 0.5 gives 0.2; if it ignores its parents, the
        // gathered alpha is dropped and the result is 0.4.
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
        // The starting canvas is exempt, or one with overrideSorting would refuse to paint itself.
        if (!isStart && SortsOnItsOwn(go)) return;
        alpha = GroupAlpha(go, alpha);
        if (alpha <= 0) return; // nothing below can show
        bool pushed = false;
        // The clip applies to this object and its descendants only, so it is saved here and
        // restored before the siblings are visited.
        Rect saved = clip;
        bool savedClipped = clipped;
        if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled())
            if (auto* rt = go->GetComponent<RectTransform>()) {
                Rect r = PixelBounds(*rt, paint);
                // Nested masks narrow each other: the rect pushed is already cut down to the
                // enclosing clip.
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
                // Only this graphic is skipped, not its children, which may reach into the clip
                // even when their parent lies outside it.
                if (!rt || !Overlaps(PixelBounds(*rt, paint), clip)) continue;
            }
            paint.groupAlpha = alpha;
            g->Paint(paint);
        }
        // Children come after the object's own graphics and in sibling order, so later ones are
        // painted over earlier ones.
        for (Transform* child : go->transform()->children())
            Visit(child->gameObject(), alpha, false);
        if (pushed) paint.ctx.PopClipRect();
        clip = saved;
        clipped = savedClipped;
    }
};

// Collects the graphics under a screen point in the order Painter would paint them, so the last
// one appended lies on top.
struct Picker {
    Vector2 screen;
    std::vector<Graphic*>& out;

    void Visit(GameObject* go, bool isStart) {
        if (!go->activeInHierarchy() || go->IsDestroying()) return;
        if (!isStart && SortsOnItsOwn(go)) return;
        // A point outside an enabled mask rules out the whole subtree, as the mask clips
        // everything below it.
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
    // A nested canvas does nothing here, since its root's layout covers it.
    if (isRootCanvas()) UpdateLayout();
}

void Canvas::Draw(DrawContext& ctx) {
    // Layout is brought up to date before painting, so changes made earlier in the frame show at
    // once; when it is settled, this costs only the comparisons.
    PrepareUndrawn();
    UiPaint paint{ctx, ctx.camera() ? DrawSpace::World : DrawSpace::Screen, 1};
    Painter painter{paint, false, Rect()};
    Transform* parent = transform()->parent();
    // Starts from the parent's alpha because Visit multiplies in the canvas's own groups. Starting
    // from the canvas itself would count a 0.5 group twice and give 0.25.
    float alpha = parent ? CanvasGroup::AlphaAt(parent->gameObject()) : 1.0f;
    painter.Visit(gameObject(), alpha, true);
}

// Appends to out without clearing it, so a caller can gather hits from several canvases in one
// list.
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
