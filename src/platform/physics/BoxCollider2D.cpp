/*
 * Supplies the 2D world with a box as one four-corner piece, and with the list of values that
 * piece depends on.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(BoxCollider2D) {
    Reflect<Collider2D>("Collider2D");
    Reflect<BoxCollider2D>("BoxCollider2D").base<Collider2D>().field("size", &BoxCollider2D::size);
}

void BoxCollider2D::BuildPieces(const Affine2& m, std::vector<ShapePiece>& out) const {
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    ShapePiece p;
    // Half extents are added to the offset before mapping, so the offset turns and scales with the
    // transform. The corners run counter-clockwise unless m mirrors them.
    p.points = {m.Apply(offset + Vector2{-hx, -hy}), m.Apply(offset + Vector2{hx, -hy}),
                m.Apply(offset + Vector2{hx, hy}), m.Apply(offset + Vector2{-hx, hy})};
    out.push_back(std::move(p));
}

void BoxCollider2D::ShapeSignature(std::vector<float>& out) const {
    out.insert(out.end(), {size.x, size.y, offset.x, offset.y, isTrigger ? 1.0f : 0.0f});
}

} // namespace lq
