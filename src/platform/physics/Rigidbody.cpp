/*
 * Connects a component to its Box2D body in the plane physics world. Enabling registers it with
 * the scene's world, and disabling or destroying it unregisters it. While no body exists, velocity
 * calls work on pending values and forces are dropped.
 */
#include "platform/physics/Rigidbody.h"

#include <box2d/box2d.h>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(Rigidbody) {
    Reflect<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("gravityScale", &Rigidbody::gravityScale)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation);
}

Rigidbody::~Rigidbody() {
    // Unregisters if still linked, so the world isn't left holding a destroyed component.
    if (world_) world_->RemoveBody(this);
}

Vector3 Rigidbody::velocity() const {
    if (!body_) return pendingVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y, 0};
}

void Rigidbody::SetVelocity(Vector3 v) {
    pendingVelocity_ = {v.x, v.y, 0};
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody::angularVelocity() const {
    // Box2D works in radians, this interface in degrees: π rad/s reads as 180.
    return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : pendingAngular_;
}

void Rigidbody::SetAngularVelocity(float degreesPerSecond) {
    pendingAngular_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

Vector3 Rigidbody::position() const {
    return transform()->position();
}

void Rigidbody::MovePosition(Vector3 p) {
    transform()->SetPosition(p);
    if (!body_) return;
    body_->SetTransform({p.x, p.y}, body_->GetAngle());
    // Read after SetPosition so the stored version includes this move, which the body already has;
    // an older version would make it look like a new transform change.
    syncedVersion_ = transform()->version();
}

void Rigidbody::AddForce(Vector3 f) {
    // The true argument wakes a sleeping body, which would otherwise ignore the force.
    if (body_) body_->ApplyForceToCenter({f.x, f.y}, true);
}

void Rigidbody::AddImpulse(Vector3 j) {
    if (body_) body_->ApplyLinearImpulseToCenter({j.x, j.y}, true);
}

void Rigidbody::OnEnable() {
    if (Scene* s = gameObject()->scene()) s->GetOrAddSystem<PhysicsWorld>()->AddBody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

} // namespace lq
