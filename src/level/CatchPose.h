#pragma once
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

namespace lq {

/// On a trap (or an object above its colliders): how this trap catches the hero. `pose` names the
/// level's lose pose that shows it (a scene object among the level content's `catchPoses`, such
/// as "LoseBittenFish" for a fish or "LoseZapped" for a laser).
class CatchPose : public Component {
  public:
    std::string pose;
    /// The trap's own pictures of the catcher (the leaping fish, the dog) that the pose draws on
    /// the hero instead: hidden while the pose shows, so one fish bites and none swims on.
    std::vector<Ref<GameObject>> replaces;

    /// The pose of whatever `caught` belongs to: its own CatchPose or the nearest one above it;
    /// empty when there is none.
    static std::string PoseOf(GameObject* caught);
    /// The CatchPose itself (the one PoseOf reads), or null.
    static CatchPose* Of(GameObject* caught);
};

} // namespace lq
