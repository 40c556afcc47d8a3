#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "platform/core/Scene.h"
#include "platform/physics/Physics2DWorld.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(Collider2D) {
    Reflect<Collider2D>("Collider2D")
        .field("isTrigger", &Collider2D::isTrigger)
        .field("offset", &Collider2D::offset);
}

Collider2D::~Collider2D() {
    if (world_) world_->RemoveCollider(this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (world_) return body_;
    for (Transform* t = transform(); t; t = t->parent())
        for (auto* rb : t->gameObject()->GetComponents<Rigidbody2D>())
            if (rb->enabled()) return rb;
    return nullptr;
}

Affine2 Collider2D::worldAffine() const {
    return Affine2::FromMatrix(transform()->localToWorldMatrix());
}

bool Collider2D::OverlapPoint(Vector2 p) const {
    if (!fixtures_.empty()) {
        for (b2Fixture* f : fixtures_)
            if (f->TestPoint({p.x, p.y})) return true;
        return false;
    }
    std::vector<ShapePiece> pieces;
    BuildPieces(worldAffine(), pieces);
    for (auto& piece : pieces) {
        if (piece.kind == ShapePiece::Kind::Circle) {
            if ((p - piece.center).sqrMagnitude() <= piece.radius * piece.radius) return true;
        } else if (geom::PointInPolygon(p, piece.points)) {
            return true;
        }
    }
    return false;
}

void Collider2D::OnEnable() {
    if (Scene* s = gameObject()->scene()) s->GetOrAddSystem<Physics2DWorld>()->AddCollider(this);
}

void Collider2D::OnDisable() {
    if (world_) world_->RemoveCollider(this);
}

} // namespace lq
