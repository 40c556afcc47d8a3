/*
 * Gives layout groups their list of children, change detection and child placement. Changed()
 * flattens the rect, settings and children into numbers and compares them with the previous
 * call's. Place only writes RectTransform fields; the Transform follows when the child's Apply
 * runs.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace lq {

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* c : transform()->children()) {
        GameObject* go = c->gameObject();
        if (!go->activeSelf() || go->IsDestroying()) continue;
        if (auto* r = go->GetComponent<RectTransform>()) out.push_back(r);
    }
    return out;
}

// Calling this consumes the change, so a second call straight after returns false. Child handles
// are included, so swapping or reordering equal-sized children counts; a child's position is not.
bool LayoutGroup::Changed() {
    std::vector<float> sig;
    sig.reserve(signature_.size());
    if (RectTransform* self = GetComponent<RectTransform>()) {
        Rect r = self->rect();
        sig.insert(sig.end(), {r.width, r.height, self->pivot.x, self->pivot.y});
    }
    AppendSettings(sig);
    for (RectTransform* c : LayoutChildren()) {
        sig.insert(sig.end(),
                   {float(c->handle().index), float(c->handle().generation), c->sizeDelta.x, c->sizeDelta.y,
                    c->pivot.x, c->pivot.y, c->anchorMin.x, c->anchorMin.y, c->anchorMax.x, c->anchorMax.y});
    }
    if (sig == signature_) return false;
    signature_ = std::move(sig);
    return true;
}

void LayoutGroup::AppendSettings(std::vector<float>& out) const {
    out.insert(out.end(), {float(padding.left), float(padding.right), float(padding.top),
                           float(padding.bottom), float(int(childAlignment))});
    AppendSignature(out);
}

void LayoutGroup::Place(RectTransform* child, float x, float y, float w, float h) {
    // With both anchors on the parent's top-left corner, sizeDelta is the full size and y is
    // negative downwards. For x 10, y 10, size 100 × 40 and a centred pivot, the position is (60,
    // -30).
    child->anchorMin = child->anchorMax = {0, 1};
    child->sizeDelta = {w, h};
    child->anchoredPosition = {x + w * child->pivot.x, -(y + h * (1 - child->pivot.y))};
}

} // namespace lq
