#pragma once
#include "level/TrapGame.h"
#include "platform/Forward.h"

namespace lq {

class DragHand;

/// The ice window: the first hit shatters it (lose variant 2); later hits do nothing.
class Cuasobang67 : public TrapGame {
  public:
    Ref<GameObject> Show;
    Ref<GameObject> Off;
    Ref<DragHand> hand;
    bool Check = false;

    void HitMe() override;
};

} // namespace lq
