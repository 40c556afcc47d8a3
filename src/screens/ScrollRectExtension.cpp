/*
 * Turns the gap between an item's centre and the viewport's centre into a change of the scroll
 * view's normalized position. Both centres are first brought into the scroll view's own local
 * space, so the gap and the scrollable range share one unit.
 */
#include "screens/ScrollRectExtension.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace lq {
namespace {
// Centre of a rectangle in world space: its pivot may sit anywhere inside it.
Vector3 WorldCentre(const RectTransform* r) {
    Rect rect = r->rect();
    Vector2 pivot = r->pivot;
    // The pivot's offset from the middle is added in the parent's space: pivot (0, 1) on a 200 by
    // 100 rectangle adds (100, -50).
    Vector3 local =
        r->localPosition() + Vector3{(0.5f - pivot.x) * rect.width, (0.5f - pivot.y) * rect.height, 0};
    if (const Transform* p = r->parent()) return p->TransformPoint(local);
    return local;
}
} // namespace

void ScrollRectExtension::CenterOnItem(ScrollRect* scrollView, RectTransform* target) {
    if (!scrollView || !target) return;
    auto* self = scrollView->gameObject()->GetComponent<RectTransform>();
    RectTransform* content = scrollView->content;
    RectTransform* viewport = scrollView->viewport ? scrollView->viewport.get() : self;
    if (!self || !content || !viewport) return;

    Vector3 item = self->InverseTransformPoint(WorldCentre(target));
    Vector3 view = self->InverseTransformPoint(WorldCentre(viewport));
    Vector3 d = view - item;
    float dx = scrollView->horizontal ? d.x : 0;
    float dy = scrollView->vertical ? d.y : 0;

    Rect contentRect = content->rect();
    Rect selfRect = self->rect();
    const float rangeX = contentRect.width - selfRect.width;
    const float rangeY = contentRect.height - selfRect.height;
    // Content no larger than the view has nowhere to scroll on that axis.
    float qx = rangeX != 0 ? dx / rangeX : 0;
    float qy = rangeY != 0 ? dy / rangeY : 0;

    Vector2 pos = scrollView->normalizedPosition();
    // An item right of centre gives a negative d.x, so subtracting scrolls towards it: with
    // content 1000 wide, a view 400 wide and an item 150 to the right, qx is -0.25 and 0.2 becomes
    // 0.45.
    pos.x -= qx;
    pos.y -= qy;
    if (scrollView->movementType != ScrollRect::MovementType::Unrestricted) {
        pos.x = Mathf::Clamp01(pos.x);
        pos.y = Mathf::Clamp01(pos.y);
    }
    scrollView->SetNormalizedPosition(pos);
}

} // namespace lq
