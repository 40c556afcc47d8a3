#pragma once
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The tutorial pointer: an animated hand that presses at posMove[0], drags through the points and
/// releases at the last one, over and over. Deactivating its object stops the cycle; the next
/// activation starts again from the press point.
class Tutorial : public Component {
  public:
    int idmove = 0;
    /// At least two points: press point first, release point last.
    std::vector<Ref<Transform>> posMove;
    /// World units per second.
    float speednow = 0;
    Ref<Transform> target;
    bool move = false;
    /// Plays "click" and "release".
    Ref<SkeletonAnimation> animMe;

    void OnEnable() override;
    void Update() override;
    void SetTarget();

  private:
    void MoveTo(Transform* point);
};

} // namespace lq
