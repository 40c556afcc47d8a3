/*
 * Builds the Box2D distance joint from the component's fields and remembers what it was built
 * with, so that SettingsChanged can reveal later edits.
 */
#include "platform/physics/DistanceJoint2D.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(DistanceJoint2D) {
    Reflect<Joint2D>("Joint2D");
    Reflect<DistanceJoint2D>("DistanceJoint2D")
        .base<Joint2D>()
        .field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance)
        .field("distance", &DistanceJoint2D::distance)
        .field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

b2Joint* DistanceJoint2D::Create(b2World& world, b2Body* a, b2Body* b, Vector2 wa, Vector2 wb) {
    b2DistanceJointDef def;
    def.Initialize(a, b, {wa.x, wa.y}, {wb.x, wb.y});
    // Initialize has just measured the anchor gap into def.length. configured_ limits this to the
    // first creation, so a rebuilt joint keeps its old distance.
    if (autoConfigureDistance && !configured_) distance = def.length;
    configured_ = true;
    // Keeps the length above zero: a distance of 0 becomes b2_linearSlop.
    float len = std::max(distance, b2_linearSlop);
    def.length = len;
    def.minLength = maxDistanceOnly ? b2_linearSlop : len;
    def.maxLength = len;
    def.collideConnected = enableCollision;
    // The unclamped field is stored; storing len would make a distance of 0 look edited on each
    // check.
    builtDistance_ = distance;
    builtMaxOnly_ = maxDistanceOnly;
    return world.CreateJoint(&def);
}

bool DistanceJoint2D::SettingsChanged() const {
    return distance != builtDistance_ || maxDistanceOnly != builtMaxOnly_;
}

} // namespace lq
