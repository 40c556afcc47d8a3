#pragma once
#include "platform/physics/Collider.h"

namespace lq {

enum class CapsuleDirection { Vertical = 0, Horizontal = 1 };

/// A stadium shape filling the box `size` around `center`: round ends along `direction`.
class CapsuleCollider : public Collider {
  public:
    Vector3 size{1, 2, 0};
    Vector3 center{};
    CapsuleDirection direction = CapsuleDirection::Vertical;

    void BuildPieces(const Affine2& toFrame, std::vector<ShapePiece>& out) const override;
    void BuildOutline(const Affine2& toWorld, int circleSides, std::vector<Vector2>& out) const override;
    void ShapeSignature(std::vector<float>& out) const override;

  private:
    /// Centre, unit axis, half length of the straight part and radius, mapped by m.
    void Mapped(const Affine2& m, Vector2& c, Vector2& axis, float& half, float& r) const;
};

} // namespace lq
