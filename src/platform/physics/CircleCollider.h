#pragma once
#include "platform/physics/Collider.h"

namespace lq {

/// A circle of `radius` centred at `center`. Under uneven scale the larger axis scale applies.
class CircleCollider : public Collider {
  public:
    float radius = 0.5f;
    Vector3 center{};

    void BuildPieces(const Affine2& toFrame, std::vector<ShapePiece>& out) const override;
    void BuildOutline(const Affine2& toWorld, int circleSides, std::vector<Vector2>& out) const override;
    void ShapeSignature(std::vector<float>& out) const override;
};

/// The 3D name of the same shape: in the plane a sphere is its circle.
class SphereCollider : public CircleCollider {};

} // namespace lq
