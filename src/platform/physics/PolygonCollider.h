#pragma once
#include "platform/physics/Collider.h"

namespace lq {

/// A simple polygon (convex or not, either winding) through `points` (local units), moved by
/// `offset`. Fewer than three distinct points make no shape.
class PolygonCollider : public Collider {
  public:
    std::vector<Vector2> points;
    Vector2 offset{};

    void BuildPieces(const Affine2& toFrame, std::vector<ShapePiece>& out) const override;
    void BuildOutline(const Affine2& toWorld, int circleSides, std::vector<Vector2>& out) const override;
    void ShapeSignature(std::vector<float>& out) const override;
};

} // namespace lq
