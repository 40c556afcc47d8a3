/*
 * Maps a box's local size and centre to four corners, which serve both as its outline and as its
 * single polygon piece; z plays no part.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(BoxCollider) {
    Reflect<Collider>("Collider");
    Reflect<BoxCollider>("BoxCollider")
        .base<Collider>()
        .field("size", &BoxCollider::size)
        .field("center", &BoxCollider::center);
}

void BoxCollider::BuildOutline(const Affine2& m, int, std::vector<Vector2>& out) const {
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    Vector2 c = center.xy();
    // Each corner is mapped separately, so rotation and uneven scale carry through. Unmapped, size
    // 2×1 at centre 0 gives (-1,-0.5), (1,-0.5), (1,0.5), (-1,0.5).
    out = {m.Apply(c + Vector2{-hx, -hy}), m.Apply(c + Vector2{hx, -hy}), m.Apply(c + Vector2{hx, hy}),
           m.Apply(c + Vector2{-hx, hy})};
}

void BoxCollider::BuildPieces(const Affine2& m, std::vector<ShapePiece>& out) const {
    ShapePiece p;
    p.kind = ShapePiece::Kind::Polygon;
    BuildOutline(m, 0, p.points);
    out.push_back(std::move(p));
}

void BoxCollider::ShapeSignature(std::vector<float>& out) const {
    out.insert(out.end(), {size.x, size.y, center.x, center.y, isTrigger ? 1.0f : 0.0f});
}

} // namespace lq
