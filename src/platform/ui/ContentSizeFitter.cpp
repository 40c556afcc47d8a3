/*
 * Sets sizeDelta on the chosen axes so that the rect ends up at the preferred size of its content.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace lq {

LQ_REFLECT(ContentSizeFitter) {
    ReflectEnum<ContentSizeFitter::FitMode>({{"Unconstrained", 0}, {"PreferredSize", 1}});
    Reflect<ContentSizeFitter>("ContentSizeFitter")
        .field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::Fit() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt || (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained)) return;
    Vector2 want;
    // A disabled group is passed over in favour of the Text; with neither, the size stays as it
    // is.
    if (auto* g = GetComponent<LayoutGroup>(); g && g->enabled())
        want = g->PreferredSize();
    else if (auto* t = GetComponent<Text>())
        want = t->PreferredSize();
    else
        return;
    Vector2 parentSize{};
    if (RectTransform* p = rt->parentRect()) {
        Rect pr = p->rect();
        parentSize = {pr.width, pr.height};
    }
    // sizeDelta comes on top of the span between the anchors, so that span is taken off first: 250
    // wanted in a parent 400 wide with anchors 0 and 0.5 gives 250 - 200 = 50.
    if (horizontalFit == FitMode::PreferredSize)
        rt->sizeDelta.x = want.x - parentSize.x * (rt->anchorMax.x - rt->anchorMin.x);
    if (verticalFit == FitMode::PreferredSize)
        rt->sizeDelta.y = want.y - parentSize.y * (rt->anchorMax.y - rt->anchorMin.y);
}

} // namespace lq
