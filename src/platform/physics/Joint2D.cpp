/*
 * Registers a joint's four public fields for reflection and ties its component callbacks to the
 * scene's Physics2DWorld: enabling enlists it, while disabling and destruction both withdraw it.
 */
#include "platform/physics/Joint2D.h"

#include "platform/core/Scene.h"
#include "platform/physics/Physics2DWorld.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(Joint2D) {
    Reflect<Joint2D>("Joint2D")
        .field("connectedBody", &Joint2D::connectedBody)
        .field("enableCollision", &Joint2D::enableCollision)
        .field("anchor", &Joint2D::anchor)
        .field("connectedAnchor", &Joint2D::connectedAnchor);
}

Joint2D::~Joint2D() {
    // Null once OnDisable or the world's destructor has detached the joint.
    if (world_) world_->RemoveJoint(this);
}

void Joint2D::Awake() {
    if (!GetComponent<Rigidbody2D>()) gameObject()->AddComponent<Rigidbody2D>();
}

void Joint2D::OnEnable() {
    if (Scene* s = gameObject()->scene()) s->GetOrAddSystem<Physics2DWorld>()->AddJoint(this);
}

void Joint2D::OnDisable() {
    if (world_) world_->RemoveJoint(this);
}

} // namespace lq
