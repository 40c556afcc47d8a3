/*
 * Supplies a polygon collider's geometry: local points become one transformed outline, which is
 * handed on as a single polygon piece, and the same fields are flattened into floats that describe
 * the shape.
 */
#include "platform/physics/PolygonCollider.h"

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(PolygonCollider) {
    Reflect<Collider>("Collider");
    Reflect<PolygonCollider>("PolygonCollider")
        .base<Collider>()
        .field("points", &PolygonCollider::points)
        .field("offset", &PolygonCollider::offset);
}

void PolygonCollider::BuildOutline(const Affine2& m, int, std::vector<Vector2>& out) const {
    if (points.size() < 3) return;
    out.reserve(points.size());
    // Offset is added before the transform, so it scales too: point (1, 0) with offset (2, 0)
    // under scale 2 lands at (6, 0).
    for (Vector2 p : points)
        out.push_back(m.Apply(p + offset));
}

void PolygonCollider::BuildPieces(const Affine2& m, std::vector<ShapePiece>& out) const {
    ShapePiece p;
    p.kind = ShapePiece::Kind::Polygon;
    BuildOutline(m, 0, p.points);
    // With under three points the outline stays empty and no piece is added.
    if (!p.points.empty()) out.push_back(std::move(p));
}

void PolygonCollider::ShapeSignature(std::vector<float>& out) const {
    out.push_back(isTrigger ? 1.0f : 0.0f);
    out.push_back(offset.x);
    out.push_back(offset.y);
    for (Vector2 p : points) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
}

} // namespace lq
