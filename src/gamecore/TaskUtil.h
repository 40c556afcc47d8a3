#pragma once
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/routine/Routine.h"

namespace lq {

/// Delays hosted by a component: the wait is a timed routine on game time that dies with its host
/// (destroyed or deactivated before the time is up: the action never runs). Main thread only.
class TaskUtil {
  public:
    /// Starts IEDelay(time, action) on `mon` and returns its handle. A null or inactive host starts
    /// nothing (empty handle); an empty `action` only waits.
    static RoutineHandle Delay(Component* mon, Callback action, float time);
    /// The routine itself, not started: waits `time` seconds of game time (resuming on the first frame
    /// at or after it), then invokes `action` when it is not empty.
    static Routine IEDelay(float time, Callback action);
};

} // namespace lq
