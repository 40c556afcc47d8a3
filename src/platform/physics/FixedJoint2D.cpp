/*
 * Creates a Box2D weld joint from the bodies' current pose.
 */
#include "platform/physics/FixedJoint2D.h"

#include <box2d/box2d.h>

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(FixedJoint2D) {
    Reflect<Joint2D>("Joint2D");
    Reflect<FixedJoint2D>("FixedJoint2D").base<Joint2D>();
}

b2Joint* FixedJoint2D::Create(b2World& world, b2Body* a, b2Body* b, Vector2 wa, Vector2) {
    b2WeldJointDef def;
    // A weld takes one shared world point, so the second anchor goes unused; Initialize also
    // records the current relative angle.
    def.Initialize(a, b, {wa.x, wa.y});
    def.collideConnected = enableCollision;
    return world.CreateJoint(&def);
}

} // namespace lq
