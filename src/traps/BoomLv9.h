#pragma once
#include <vector>

#include "level/TrapGame.h"
#include "platform/Forward.h"

namespace lq {

/// A bomb: the hand's touch, a hit or another bomb sets it off once. Child 0 is the flash effect,
/// child 1 the blast area (activated on explosion); `bomTrum` lists the bombs it sets off.
class BoomLv9 : public TrapGame {
  public:
    Ref<SpriteRenderer> sprme;
    Ref<GameObject> Effect;
    Ref<GameObject> BoxPhu;
    Ref<Collider> boxme;
    std::vector<Ref<BoomLv9>> bomTrum;
    Ref<GameObject> objShow;
    bool Khoa = false;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void HitMe() override;

    /// The explosion; does nothing once this bomb has gone off.
    void No();
};

} // namespace lq
