/*
 * Ties a 2D shape component to its scene's Physics2DWorld: enabling registers it, and disabling or
 * destroying it removes it if a world still holds it. While registered it reports the body stored
 * for it; otherwise it searches from its transform.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "platform/core/Scene.h"
#include "platform/physics/Physics2DWorld.h"
#include "platform/physics/WorldCore.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(Collider2D) {
    Reflect<Collider2D>("Collider2D")
        .field("isTrigger", &Collider2D::isTrigger)
        .field("offset", &Collider2D::offset);
}

Collider2D::~Collider2D() {
    // The world works with raw collider pointers, so one that is still registered has to leave
    // before its memory goes.
    if (world_) world_->RemoveCollider(this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (world_) return body_;
    // Not simulated right now: report the body it would join.
    return physics_detail::NearestEnabledBody<Rigidbody2D>(transform());
}

Affine2 Collider2D::worldAffine() const {
    return Affine2::FromMatrix(transform()->localToWorldMatrix());
}

bool Collider2D::OverlapPoint(Vector2 p) const {
    return physics_detail::ShapeContains(*this, fixtures_, p);
}

void Collider2D::OnEnable() {
    // An object outside a scene has no world to join, so the collider stays unregistered.
    if (Scene* s = gameObject()->scene()) s->GetOrAddSystem<Physics2DWorld>()->AddCollider(this);
}

void Collider2D::OnDisable() {
    if (world_) world_->RemoveCollider(this);
}

} // namespace lq
