#pragma once
#include <memory>
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// Mouse traps: when the level starts, every trap in `BayChuotOff` showing `sprSoSanh` is hidden.
class BayChuotLV200 : public Component {
  public:
    std::vector<Ref<SpriteRenderer>> BayChuotOff;
    std::shared_ptr<Sprite> sprSoSanh;

    void Start() override;
};

} // namespace lq
