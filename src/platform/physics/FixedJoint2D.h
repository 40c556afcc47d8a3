#pragma once
#include "platform/physics/Joint2D.h"

namespace lq {

/// Welds the two bodies in the relative pose they have when the joint goes live.
class FixedJoint2D : public Joint2D {
  protected:
    b2Joint* Create(b2World& world, b2Body* a, b2Body* b, Vector2 worldAnchorA,
                    Vector2 worldAnchorB) override;
};

} // namespace lq
