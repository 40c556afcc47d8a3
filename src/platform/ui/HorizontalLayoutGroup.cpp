/*
 * Lines children up in one row and reports the size that row needs. PreferredSize sums the widths
 * and takes the tallest height; SetLayout uses that total to find the starting x, then walks the
 * children in the same order. Widths are read and written back unchanged, while heights may be
 * replaced by the inner height.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/RectTransform.h"

namespace lq {

LQ_REFLECT(HorizontalLayoutGroup) {
    RegisterUiEnums();
    Reflect<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .field("padding", static_cast<RectOffset HorizontalLayoutGroup::*>(&LayoutGroup::padding))
        .field("childAlignment",
               static_cast<TextAnchor HorizontalLayoutGroup::*>(&LayoutGroup::childAlignment))
        .field("spacing", &HorizontalLayoutGroup::spacing)
        .field("childControlHeight", &HorizontalLayoutGroup::childControlHeight)
        .field("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight)
        .method("SetLayout", &HorizontalLayoutGroup::SetLayout);
}

Vector2 HorizontalLayoutGroup::PreferredSize() const {
    auto kids = LayoutChildren();
    float w = 0, h = 0;
    for (RectTransform* c : kids) {
        Rect r = c->rect();
        w += r.width;
        h = std::max(h, r.height);
    }
    // Gaps lie only between children. The check also matters because size() - 1 is unsigned and
    // would wrap around for an empty list.
    if (!kids.empty()) w += spacing * float(kids.size() - 1);
    return {w + padding.horizontal(), h + padding.vertical()};
}

void HorizontalLayoutGroup::SetLayout() {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    Rect own = self->rect();
    float innerW = own.width - padding.horizontal();
    float innerH = own.height - padding.vertical();
    float total = PreferredSize().x - padding.horizontal();
    // A row wider than the inner rect has no spare space, so it starts at the left padding and
    // overflows to the right whatever the alignment.
    float x = padding.left + std::max(0.0f, innerW - total) * AnchorX(childAlignment);
    for (RectTransform* c : LayoutChildren()) {
        Rect r = c->rect();
        // Both flags are needed to stretch. A stretched child has h equal to innerH, so the
        // alignment offset below becomes zero.
        float h = (childControlHeight && childForceExpandHeight) ? innerH : r.height;
        float y = padding.top + (innerH - h) * AnchorFromTop(childAlignment);
        Place(c, x, y, r.width, h);
        x += r.width + spacing;
    }
}

void HorizontalLayoutGroup::AppendSignature(std::vector<float>& out) const {
    out.insert(out.end(), {spacing, float(childControlHeight), float(childForceExpandHeight)});
}

} // namespace lq
