/*
 * Supplies the 2D world with one circle piece, and with the values that tell when it was edited.
 */
#include "platform/physics/CircleCollider2D.h"

#include <algorithm>

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(CircleCollider2D) {
    Reflect<Collider2D>("Collider2D");
    Reflect<CircleCollider2D>("CircleCollider2D")
        .base<Collider2D>()
        .field("radius", &CircleCollider2D::radius);
}

void CircleCollider2D::BuildPieces(const Affine2& m, std::vector<ShapePiece>& out) const {
    ShapePiece p;
    p.kind = ShapePiece::Kind::Circle;
    p.center = m.Apply(offset);
    // Takes the larger axis scale, as CircleCollider does, so the two worlds agree: radius 0.5
    // under scale (1, 4) becomes 2.
    p.radius = radius * std::max(m.scaleX(), m.scaleY());
    out.push_back(std::move(p));
}

void CircleCollider2D::ShapeSignature(std::vector<float>& out) const {
    out.insert(out.end(), {radius, offset.x, offset.y, isTrigger ? 1.0f : 0.0f});
}

} // namespace lq
