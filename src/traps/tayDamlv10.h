#pragma once
#include "level/TrapGame.h"
#include "platform/Forward.h"

namespace lq {

/// A spring-loaded fist: the hand's touch fires it (0.5 s wait, 0.1 s out to `PosUp`, 0.1 s back
/// to `posDow`); it ignores touches until it is back and re-armed. The fist's own colliders hurt.
class tayDamlv10 : public TrapGame {
  public:
    Ref<GameObject> posDow;
    Ref<GameObject> PosUp;
    Ref<GameObject> TayDam;
    Ref<Collider> boxme;
    bool CheckVa = false;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void HitMe() override;

    /// Pulls the fist back to its rest position, then re-arms.
    void NenLoxo();
    /// Re-arms: the next touch punches again.
    void BatLai();
};

} // namespace lq
