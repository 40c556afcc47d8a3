/*
 * Builds a cancellable delay from a coroutine: Delay hands IEDelay to the host component, which
 * runs it.
 */
#include "gamecore/TaskUtil.h"

namespace lq {

RoutineHandle TaskUtil::Delay(Component* mon, Callback action, float time) {
    if (!mon) return {};
    return mon->StartCoroutine(IEDelay(time, std::move(action)));
}

Routine TaskUtil::IEDelay(float time, Callback action) {
    co_await WaitSeconds(time);
    Invoke(action);
}

} // namespace lq
