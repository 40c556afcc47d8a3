#pragma once
#include <memory>
#include <vector>

#include "level/TrapGame.h"
#include "platform/Forward.h"

namespace lq {

class DragHand;

/// What a target does when the hand grabs it.
enum class TARGET_ALL : int {
    DOIANH = 0,
    TARGET47 = 1,
    ACTIVE = 2,
    INSTARGET = 3,
    OFFBOX = 4,
    CHANGEPOS = 5
};

/// A target's reaction to being grabbed, by kind; TARGET47 also sweeps up the items named "target"
/// it passes while carried home and decides the hand's GameOver by their count.
class TargetEffect : public TrapGame {
  public:
    TARGET_ALL target = TARGET_ALL::DOIANH;
    std::shared_ptr<Sprite> spr;
    Ref<SpriteRenderer> Sprme;
    int nbtargetWin = 0;
    bool ContacDemTarget = false;
    int demtarget = 0;
    Ref<DragHand> Hand;
    Ref<Collider> boxme;
    std::vector<Ref<GameObject>> objectShow;
    std::vector<Ref<GameObject>> objectOff;
    std::vector<Ref<SkeletonAnimation>> skeletonShow;
    std::vector<Ref<SkeletonAnimation>> skeletonOff;
    Ref<GameObject> objIns;
    std::vector<Ref<Collider>> BoxMeAll;
    Ref<Transform> winTargetPos;
    Ref<GameObject> objChangePos;

    void Start() override;
    void HitMe() override;
    void OnTriggerEnter(Collider* other) override;
};

} // namespace lq
