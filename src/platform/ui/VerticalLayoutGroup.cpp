/*
 * Stacks the layout children from top to bottom, separated by `spacing`, inside the padding.
 * SetLayout takes the height of the whole stack from PreferredSize, so both must count heights and
 * gaps alike.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/RectTransform.h"

namespace lq {

LQ_REFLECT(VerticalLayoutGroup) {
    RegisterUiEnums();
    // padding and childAlignment belong to the base class, so their member pointers are cast to
    // this class.
    Reflect<VerticalLayoutGroup>("VerticalLayoutGroup")
        .field("padding", static_cast<RectOffset VerticalLayoutGroup::*>(&LayoutGroup::padding))
        .field("childAlignment", static_cast<TextAnchor VerticalLayoutGroup::*>(&LayoutGroup::childAlignment))
        .field("spacing", &VerticalLayoutGroup::spacing)
        .field("childControlWidth", &VerticalLayoutGroup::childControlWidth)
        .field("childForceExpandWidth", &VerticalLayoutGroup::childForceExpandWidth)
        .method("SetLayout", &VerticalLayoutGroup::SetLayout);
}

Vector2 VerticalLayoutGroup::PreferredSize() const {
    auto kids = LayoutChildren();
    float w = 0, h = 0;
    for (RectTransform* c : kids) {
        Rect r = c->rect();
        w = std::max(w, r.width);
        h += r.height;
    }
    // The check matters because size() is unsigned: 0 - 1 would wrap to a huge count.
    if (!kids.empty()) h += spacing * float(kids.size() - 1);
    return {w + padding.horizontal(), h + padding.vertical()};
}

void VerticalLayoutGroup::SetLayout() {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    Rect own = self->rect();
    float innerW = own.width - padding.horizontal();
    float innerH = own.height - padding.vertical();
    auto kids = LayoutChildren();
    float total = PreferredSize().y - padding.vertical();
    // y counts down from the top. With 200 inside and a stack of 120, middle alignment starts 40
    // below the padding; a stack that is too tall starts at the padding.
    float y = padding.top + std::max(0.0f, innerH - total) * AnchorFromTop(childAlignment);
    for (RectTransform* c : kids) {
        Rect r = c->rect();
        // Stretching needs both switches; x then comes out as padding.left.
        float w = (childControlWidth && childForceExpandWidth) ? innerW : r.width;
        float x = padding.left + (innerW - w) * AnchorX(childAlignment);
        Place(c, x, y, w, r.height);
        y += r.height + spacing;
    }
}

void VerticalLayoutGroup::AppendSignature(std::vector<float>& out) const {
    out.insert(out.end(), {spacing, float(childControlWidth), float(childForceExpandWidth)});
}

} // namespace lq
