#pragma once
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"

namespace lq {

/// What both result popups do with the played level: shrink it into their frame, and go on.
class PopupLevelFrame {
  public:
    /// Tweens the first child of `levelPlay` (the level instance) to the world position of
    /// `rootShowLevel` and to scale 0.625, both over 0.5 s; `onScaled` runs when the scale arrives.
    /// Nothing happens when no level is loaded.
    static void MoveLevelInto(GameObject* levelPlay, GameObject* rootShowLevel, Callback onScaled);
    /// After the win popup's next or the lose popup's skip (under the fade): the next level with
    /// the in-level panel, or, once the last level is done, the level list and level 1 again.
    static void GoOnToNextLevel();
};

} // namespace lq
