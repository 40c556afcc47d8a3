#pragma once
#include <string>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

namespace lq {

/// On a trap (or an object above its colliders): how this trap catches the hero. `pose` names the
/// level's lose pose that shows it (a scene object among the level content's `catchPoses`, such
/// as "LoseBittenFish" for a fish or "LoseZapped" for a laser).
class CatchPose : public Component {
  public:
    std::string pose;

    /// The pose of whatever `caught` belongs to: its own CatchPose or the nearest one above it;
    /// empty when there is none.
    static std::string PoseOf(GameObject* caught);
};

} // namespace lq
