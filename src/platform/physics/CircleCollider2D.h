#pragma once
#include "platform/physics/Collider2D.h"

namespace lq {

/// A circle of `radius` around `offset` (the larger axis scale applies).
class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;
    void BuildPieces(const Affine2& toFrame, std::vector<ShapePiece>& out) const override;
    void ShapeSignature(std::vector<float>& out) const override;
};

} // namespace lq
