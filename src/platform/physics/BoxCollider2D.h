#pragma once
#include "platform/physics/Collider2D.h"

namespace lq {

/// A rectangle of `size` around `offset`.
class BoxCollider2D : public Collider2D {
  public:
    Vector2 size{1, 1};
    void BuildPieces(const Affine2& toFrame, std::vector<ShapePiece>& out) const override;
    void ShapeSignature(std::vector<float>& out) const override;
};

} // namespace lq
