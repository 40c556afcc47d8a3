#pragma once
#include "platform/physics/Joint2D.h"

namespace lq {

/// Keeps the two anchors at `distance`. With autoConfigureDistance (the default) the distance is
/// measured the first time the joint goes live (when it is first enabled with its bodies present)
/// and kept from then on, through disabling, enabling and new connected bodies. With
/// maxDistanceOnly the anchors may come closer (a rope instead of a rod).
class DistanceJoint2D : public Joint2D {
  public:
    bool autoConfigureDistance = true;
    float distance = 1.0f;
    bool maxDistanceOnly = false;

  protected:
    b2Joint* Create(b2World& world, b2Body* a, b2Body* b, Vector2 worldAnchorA,
                    Vector2 worldAnchorB) override;
    bool SettingsChanged() const override;

  private:
    bool configured_ = false;
    float builtDistance_ = -1;
    bool builtMaxOnly_ = false;
};

} // namespace lq
