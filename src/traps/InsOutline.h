#pragma once
#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

class ManagerLight;

/// Outlines the obstacle that one rope segment of the arm is wrapped around, for as long as that
/// segment exists and is shown (ManagerLight adds it to the segment's object).
class InsOutline : public Component {
  public:
    Ref<RopeSegment> SpriteMe;
    Ref<SpriteRenderer> sprIns;
    Ref<ManagerLight> managerMe;

    /// Starts the highlight: the anchor's parent's sprite gets the watcher's outline material.
    void On(RopeSegment* picedata, ManagerLight* cha);
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace lq
