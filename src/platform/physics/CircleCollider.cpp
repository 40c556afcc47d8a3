/*
 * Describes a circle by a mapped centre and a scaled radius, either as one exact circle piece for
 * simulation or as a polygon around it for outlines; the sphere shares all of it.
 */
#include "platform/physics/CircleCollider.h"

#include <algorithm>

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(CircleCollider) {
    Reflect<Collider>("Collider");
    Reflect<CircleCollider>("CircleCollider")
        .base<Collider>()
        .field("radius", &CircleCollider::radius)
        .field("center", &CircleCollider::center);
    Reflect<SphereCollider>("SphereCollider").base<CircleCollider>();
}

void CircleCollider::BuildPieces(const Affine2& m, std::vector<ShapePiece>& out) const {
    ShapePiece p;
    p.kind = ShapePiece::Kind::Circle;
    p.center = m.Apply(center.xy());
    // A circle piece has a single radius, so the larger scale wins: radius 0.5 under scale (2, 3)
    // becomes 1.5.
    p.radius = radius * std::max(m.scaleX(), m.scaleY());
    out.push_back(std::move(p));
}

void CircleCollider::BuildOutline(const Affine2& m, int circleSides, std::vector<Vector2>& out) const {
    float r = radius * std::max(m.scaleX(), m.scaleY());
    // Written as a negated test so that NaN is refused too. The loop then stays empty, which
    // Collider::bounds handles as a zero-size box.
    if (!(r > 0)) return;
    out = geom::CircleOutline(m.Apply(center.xy()), r, circleSides);
}

void CircleCollider::ShapeSignature(std::vector<float>& out) const {
    out.insert(out.end(), {radius, center.x, center.y, isTrigger ? 1.0f : 0.0f});
}

} // namespace lq
