#pragma once
#include "platform/ui/LayoutGroup.h"

namespace lq {

/// Children in cells of `cellSize`, `spacing` apart, filled row by row from the top-left. The number
/// of columns comes from the constraint (a fixed column count, a fixed row count, or as many as fit
/// the width); the block of cells sits inside the rect by childAlignment.
class GridLayoutGroup : public LayoutGroup {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
    Vector2 PreferredSize() const override;
    /// Columns used for `children` cells.
    int Columns(int children) const;

  protected:
    void AppendSignature(std::vector<float>& out) const override;
};

} // namespace lq
