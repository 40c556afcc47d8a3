#pragma once
#include <memory>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// A fish that leaps from below the water line and sinks back, flipping at each turn and resting
/// 2 s at the bottom; its collider is dangerous only above `posZero`.
class PiranhaTrap : public Component {
  public:
    float delayMove = 2;
    float moveSpeed = 0.25f;
    Ref<GameObject> posUp;
    Ref<GameObject> posDown;
    Ref<GameObject> posZero;
    Ref<SpriteRenderer> fish;
    std::shared_ptr<Sprite> fishSprite1, fishSprite2;
    Ref<Collider> fishCollider;
    float direction = 1;
    float timeSwapSprite = 0.25f;
    float currentTime = 0;

    void Start() override;
    /// One step per frame for as long as the component lives.
    Routine IEUpdate();
};

} // namespace lq
