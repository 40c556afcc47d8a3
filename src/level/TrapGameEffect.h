#pragma once
#include <memory>
#include <string>
#include <vector>

#include "level/TrapGame.h"
#include "platform/Forward.h"
#include "platform/routine/Routine.h"

namespace lq {

/// What a trap or reactive prop does on its own and when hit.
enum class TRAP_ALL : int {
    SWITCHSPRITE = 0,
    TRAPMOVE = 1,
    BAODONG = 2,
    SETANI = 3,
    ACTIVE = 4,
    ACTIVECONTAC = 5,
    TRAPSCALE = 6
};

/// A trap's own motion (from its start) and its reaction to HitMe, by kind. A trigger contact with
/// an object whose name contains "Hand" counts as a hit.
class TrapGameEffect : public TrapGame {
  public:
    TRAP_ALL trap = TRAP_ALL::SWITCHSPRITE;
    std::shared_ptr<Sprite> spr1, spr2;
    Ref<SpriteRenderer> Sprme;
    std::vector<Ref<Transform>> pos1, pos2;
    std::vector<Ref<Transform>> objMove;
    /// Seconds: the kind's period or tween duration.
    float speed = 0;
    Ref<GameObject> BoxBaoDong;
    std::vector<Ref<SkeletonAnimation>> Chay;
    std::vector<std::string> nameAnim;
    std::vector<Ref<GameObject>> objectShow;
    std::vector<Ref<GameObject>> objectOff;
    bool Block = false;
    float ScaleToTrap = 0;

    void Start() override;
    void HitMe() override;
    void OnTriggerEnter(Collider* other) override;

    /// One shuttle cycle (to pos1, then pos2); hits while it runs are ignored.
    void MoveTrap();
    Routine PlaySwitchSprite();
    Routine PlayactiveContrac();
    Routine TrapScale();
};

} // namespace lq
