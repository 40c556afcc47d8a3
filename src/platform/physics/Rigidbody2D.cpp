/*
 * Connects a component to its body in the 2D physics world, created on demand when the component
 * is enabled in a scene. Getters prefer the live body and fall back to the transform or to pending
 * velocities, while setters store the pending value and also write to the body if there is one.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "platform/core/Scene.h"
#include "platform/physics/Physics2DWorld.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(Rigidbody2D) {
    // These numbers must match the enumerators' values in the header.
    ReflectEnum<RigidbodyType2D>({{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
    Reflect<Rigidbody2D>("Rigidbody2D")
        .field("bodyType", &Rigidbody2D::bodyType)
        .field("mass", &Rigidbody2D::mass)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("drag", &Rigidbody2D::drag)
        .field("angularDrag", &Rigidbody2D::angularDrag)
        .field("freezeRotation", &Rigidbody2D::freezeRotation);
}

Rigidbody2D::~Rigidbody2D() {
    if (world_) world_->RemoveBody(this);
}

Vector2 Rigidbody2D::position() const {
    if (body_) return {body_->GetPosition().x, body_->GetPosition().y};
    return transform()->position().xy();
}

float Rigidbody2D::rotation() const {
    // Box2D's angle isn't wrapped, so two full turns read as 720 degrees.
    if (body_) return body_->GetAngle() * Mathf::Rad2Deg;
    return transform()->eulerAngles().z;
}

Vector2 Rigidbody2D::velocity() const {
    if (!body_) return pendingVelocity_;
    return {body_->GetLinearVelocity().x, body_->GetLinearVelocity().y};
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    // Stored even without a body, so velocity() can return it meanwhile.
    pendingVelocity_ = v;
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * Mathf::Rad2Deg : pendingAngular_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    pendingAngular_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::MovePosition(Vector2 p) {
    Vector3 cur = transform()->position();
    // The body has no z, so the transform's current depth is carried over.
    transform()->SetPosition({p.x, p.y, cur.z});
    if (!body_) return;
    body_->SetTransform({p.x, p.y}, body_->GetAngle());
    // Taken after the move, marking transform and body as already in step.
    syncedVersion_ = transform()->version();
}

void Rigidbody2D::AddForce(Vector2 f) {
    if (body_) body_->ApplyForceToCenter({f.x, f.y}, true);
}

void Rigidbody2D::AddImpulse(Vector2 j) {
    if (body_) body_->ApplyLinearImpulseToCenter({j.x, j.y}, true);
}

void Rigidbody2D::OnEnable() {
    // Without a scene nothing is registered, and body_ isn't set here.
    if (Scene* s = gameObject()->scene()) s->GetOrAddSystem<Physics2DWorld>()->AddBody(this);
}

void Rigidbody2D::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

} // namespace lq
