/*
 * Turns anchors, pivot and size into a rect, and keeps the anchored position and the Transform's
 * local position in step. Rects are computed on demand by walking up the parents, so a size change
 * shows at once, but positions move only when Apply runs. Apply works both ways and compares
 * against the values it last wrote to tell which side changed. The setters therefore apply, edit
 * and apply again. Screen queries convert points through the root canvas's camera, if it has one.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"

namespace lq {

LQ_REFLECT(RectTransform) {
    Reflect<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot);
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// The size is sizeDelta plus the part of the parent between the anchors, and the origin is the
// pivot. With a parent 400 wide, anchors 0 to 1, sizeDelta -20 and pivot 0.5, the width is 380 and
// x is -190.
Rect RectTransform::rect() const {
    Vector2 size = sizeDelta;
    if (RectTransform* p = parentRect()) {
        Rect pr = p->rect();
        size.x += pr.width * (anchorMax.x - anchorMin.x);
        size.y += pr.height * (anchorMax.y - anchorMin.y);
    }
    return Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
}

// The point, in the parent's local space, from which anchoredPosition is measured: the pivot's
// fraction of the way from anchorMin to anchorMax.
Vector2 RectTransform::AnchorReference() const {
    RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

void RectTransform::Apply() {
    Transform* t = transform();
    if (!t) return;
    Vector3 lp = t->localPosition();
    RectTransform* p = parentRect();
    Canvas* own = gameObject()->GetComponent<Canvas>();
    if (!p || (own && own->isRootCanvas())) {
        // Free (or driven by its canvas): the Transform is the truth; the field mirrors it.
        anchoredPosition = lp.xy();
        // Forgets the last written values, so they are not compared with a position taken under a
        // different parent later.
        synced_ = false;
        return;
    }
    Vector2 ref = AnchorReference();
    // Counts as an outside move only if the field is untouched since the last write; if both
    // changed, the field wins. The old reference is subtracted because the move started from it:
    // reference 100 and a Transform moved to 170 give an anchored position of 70, even if the
    // parent has resized since.
    if (synced_ && anchoredPosition == writtenAnchored_ && lp.xy() != writtenLocal_) {
        // Moved through the Transform (a tween, SetPosition): keep where it went.
        anchoredPosition = lp.xy() - writtenReference_;
    }
    Vector2 want = ref + anchoredPosition;
    // Writes only on a difference, and keeps the Transform's own z.
    if (want != lp.xy()) t->SetLocalPosition({want.x, want.y, lp.z});
    synced_ = true;
    writtenLocal_ = want;
    writtenAnchored_ = anchoredPosition;
    writtenReference_ = ref;
}

namespace {
void ApplyUnder(Transform* t) {
    for (Transform* c : t->children()) {
        if (auto* r = c->gameObject()->GetComponent<RectTransform>()) r->Apply();
        ApplyUnder(c);
    }
}
} // namespace

void RectTransform::ApplyTree() {
    Apply();
    ApplyUnder(transform());
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    // Takes in any pending Transform move first. Otherwise, setting the value the field already
    // holds would look like no edit, and the move would override it.
    Apply();
    anchoredPosition = v;
    Apply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    Apply();
    sizeDelta = v;
    // Children's anchor references depend on this size, so the whole subtree is applied again.
    ApplyTree();
}

void RectTransform::SetOffsetMin(Vector2 v) {
    Apply();
    Vector2 d = v - offsetMin();
    sizeDelta -= d;
    // Keeps the upper-right corner still. With pivot.x 0.5, moving the left edge by 10 shrinks the
    // width by 10 and shifts the pivot by 5.
    anchoredPosition += Vector2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
    ApplyTree();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Apply();
    Vector2 d = v - offsetMax();
    sizeDelta += d;
    // Mirror case, with the lower-left corner fixed: at pivot.x 0.25, moving the right edge by 10
    // adds 10 to the width and 2.5 to the position.
    anchoredPosition += Vector2{d.x * pivot.x, d.y * pivot.y};
    ApplyTree();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 parentSize{};
    if (RectTransform* p = parentRect()) {
        Rect pr = p->rect();
        parentSize = {pr.width, pr.height};
    }
    Vector2 sd = sizeDelta;
    if (axis == Axis::Horizontal)
        sd.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sd.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
    SetSizeDelta(sd);
}

// Order is bottom-left, top-left, top-right, bottom-right, which differs from the quad order the
// images draw with.
void RectTransform::GetLocalCorners(Vector3 out[4]) const {
    Rect r = rect();
    out[0] = {r.x, r.y, 0};
    out[1] = {r.x, r.yMax(), 0};
    out[2] = {r.xMax(), r.yMax(), 0};
    out[3] = {r.xMax(), r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    GetLocalCorners(out);
    Matrix4x4 m = transform()->localToWorldMatrix();
    for (int i = 0; i < 4; ++i)
        out[i] = m.MultiplyPoint(out[i]);
}

Canvas* RectTransform::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas() : nullptr;
}

// On false, `local` is left as the caller passed it.
bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
    // A rect scaled to nothing (a collapsed menu) covers no point; its matrix has no inverse.
    Vector3 s = transform()->lossyScale();
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
    Canvas* c = rootCanvas();
    const Camera* cam = c ? c->eventCamera() : nullptr;
    Matrix4x4 toLocal = transform()->worldToLocalMatrix();
    if (!cam) {
        // Overlay canvases live in screen pixels.
        local = toLocal.MultiplyPoint({screen.x, screen.y, 0}).xy();
        return true;
    }
    // An orthographic ray along the camera's view direction, met with the rect's plane.
    Vector3 origin = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    Vector3 dir = cam->transform()->rotation() * Vector3{0, 0, 1};
    Vector3 n = transform()->rotation() * Vector3{0, 0, 1};
    float denom = Vector3::Dot(n, dir);
    // The rect is edge-on to the view, so the ray runs along its plane and has no single meeting
    // point.
    if (std::fabs(denom) < 1e-6f) return false;
    // Distance along the ray to the plane: facing along z, an origin at z -10 and a rect at z 5
    // give 15. Negative values are accepted too.
    float t = Vector3::Dot(n, transform()->position() - origin) / denom;
    local = toLocal.MultiplyPoint(origin + dir * t).xy();
    return true;
}

// Uses the middle of the rect rather than the pivot, so the result does not depend on where the
// pivot sits inside it.
Vector2 RectTransform::ScreenCenter() const {
    Rect r = rect();
    Vector3 world = transform()->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
    Canvas* c = rootCanvas();
    const Camera* cam = c ? c->eventCamera() : nullptr;
    return cam ? cam->WorldToScreenPoint(world).xy() : world.xy();
}

// Tests the rect alone, edges included; masks and other graphics play no part.
bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    if (!ScreenPointToLocal(screen, local)) return false;
    Rect r = rect();
    return local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax();
}

} // namespace lq
