#pragma once
#include "level/TrapGame.h"
#include "platform/Forward.h"

namespace lq {

/// The snow cannon: the hand's touch (or a hit) switches its collider off and blows the snow out.
/// Unguarded: every call restarts the snow's tween toward the same scale.
class SungTuyetlv17 : public TrapGame {
  public:
    Ref<GameObject> tuyet;
    Ref<Collider> boxme;

    void OnTriggerEnter(Collider* other) override;
    void HitMe() override;
};

} // namespace lq
