/*
 * Arranges children in equal cells, row by row, and reports the size that block needs. The column
 * count is settled first, from the constraint or the rect's width. PreferredSize turns it into a
 * block size, and SetLayout uses both to align the block and place each child. Changed() in the
 * base sees edits to the grid's own settings through AppendSignature.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/RectTransform.h"

namespace lq {

LQ_REFLECT(GridLayoutGroup) {
    RegisterUiEnums();
    ReflectEnum<GridLayoutGroup::Constraint>(
        {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});
    Reflect<GridLayoutGroup>("GridLayoutGroup")
        .field("padding", static_cast<RectOffset GridLayoutGroup::*>(&LayoutGroup::padding))
        .field("childAlignment", static_cast<TextAnchor GridLayoutGroup::*>(&LayoutGroup::childAlignment))
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("constraint", &GridLayoutGroup::constraint)
        .field("constraintCount", &GridLayoutGroup::constraintCount)
        .method("SetLayout", &GridLayoutGroup::SetLayout);
}

int GridLayoutGroup::Columns(int children) const {
    int n = std::max(1, children);
    int count = std::max(1, constraintCount);
    switch (constraint) {
    case Constraint::FixedColumnCount:
        return count;
    case Constraint::FixedRowCount:
        // Rounds up so the children fit in the given number of rows: 7 children in 3 rows give (7
        // + 2) / 3 = 3 columns.
        return (n + count - 1) / count;
    default: {
        RectTransform* self = GetComponent<RectTransform>();
        float inner = self ? self->rect().width - padding.horizontal() : 0;
        // A row of k cells has k - 1 gaps, so one extra gap is added before dividing: width 320,
        // cells 100 and spacing 10 give 330 / 110 = 3. The 0.001 keeps rounding from losing a
        // column that fits exactly.
        int fit = int(std::floor((inner + spacing.x + 0.001f) / std::max(1e-3f, cellSize.x + spacing.x)));
        return std::max(1, fit);
    }
    }
}

Vector2 GridLayoutGroup::PreferredSize() const {
    int n = int(LayoutChildren().size());
    int cols = Columns(n);
    // Two children in a five-column grid need only two columns of width. With no children the
    // width is still one cell, while the height is zero plus padding.
    int usedCols = std::min(cols, std::max(1, n));
    int rows = n > 0 ? (n + cols - 1) / cols : 0;
    float w = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    float h = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0;
    return {w + padding.horizontal(), h + padding.vertical()};
}

void GridLayoutGroup::SetLayout() {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    auto kids = LayoutChildren();
    int n = int(kids.size());
    if (n == 0) return;
    int cols = Columns(n);
    Rect own = self->rect();
    Vector2 need = PreferredSize();
    float innerW = own.width - padding.horizontal(), innerH = own.height - padding.vertical();
    // The spare space is not clamped: a block larger than the inner rect makes it negative, so the
    // overflow also follows childAlignment.
    float x0 = padding.left + (innerW - (need.x - padding.horizontal())) * AnchorX(childAlignment);
    float y0 = padding.top + (innerH - (need.y - padding.vertical())) * AnchorFromTop(childAlignment);
    for (int i = 0; i < n; ++i) {
        int col = i % cols, row = i / cols;
        Place(kids[size_t(i)], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
              cellSize.x, cellSize.y);
    }
}

// A setting that affects placement must be listed here, or editing it will not trigger a relayout.
void GridLayoutGroup::AppendSignature(std::vector<float>& out) const {
    out.insert(out.end(), {cellSize.x, cellSize.y, spacing.x, spacing.y, float(int(constraint)),
                           float(constraintCount)});
}

} // namespace lq
