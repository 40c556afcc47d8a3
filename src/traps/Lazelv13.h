#pragma once
#include <memory>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The laser emitter's warning light: the hand's touch switches `DenBao` to the `spr` picture.
/// Trigger contacts test the name for "Hand", collisions for "hand".
class Lazelv13 : public Component {
  public:
    Ref<SpriteRenderer> DenBao;
    std::shared_ptr<Sprite> spr;

    void OnTriggerEnter(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;
};

} // namespace lq
