#pragma once
#include "platform/physics/Collider.h"

namespace lq {

/// A rectangle of `size` (local units, scaled by the transform) centred at `center`.
class BoxCollider : public Collider {
  public:
    Vector3 size{1, 1, 1};
    Vector3 center{};

    void BuildPieces(const Affine2& toFrame, std::vector<ShapePiece>& out) const override;
    void BuildOutline(const Affine2& toWorld, int circleSides, std::vector<Vector2>& out) const override;
    void ShapeSignature(std::vector<float>& out) const override;
};

} // namespace lq
