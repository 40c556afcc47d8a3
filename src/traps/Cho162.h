#pragma once
#include <vector>

#include "level/TrapGame.h"
#include "platform/Forward.h"

namespace lq {

class DragHand;

/// The guard dog: the first hit bites (lose variant 2) and swaps the dog's pictures; later hits do nothing.
class Cho162 : public TrapGame {
  public:
    Ref<SpriteRenderer> sprme;
    std::vector<Ref<GameObject>> Off;
    std::vector<Ref<GameObject>> Show;
    Ref<DragHand> hand;
    bool Check = false;

    void HitMe() override;
};

} // namespace lq
