#pragma once
#include "platform/core/Callback.h"
#include "platform/tween/Tween.h"

namespace lq {

/// Delays that belong to no component: a tween of the tweening library used as a clock.
class Utility {
  public:
    /// Runs `onComplete` once `time` seconds of game time have passed, from the tween update of a
    /// later frame step (never inside this call, even for 0 s). Nothing cancels it when the caller's
    /// object goes away; kill the returned tween to cancel. An empty callback makes a silent clock.
    static TweenRef Delay(Callback onComplete, float time);
};

} // namespace lq
