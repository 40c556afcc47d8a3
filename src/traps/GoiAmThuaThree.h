#pragma once
#include "platform/core/GameObject.h"

namespace lq {

class LevelSound;

/// Makes the level's second fail sound play the third clip, from the moment this object is active.
class GoiAmThuaThree : public Component {
  public:
    Ref<LevelSound> amthanh;

    void OnEnable() override;
};

} // namespace lq
