/*
 * A mutex-guarded deque: Enqueue appends at the back, and Drain takes from the front under a fresh
 * lock for each action.
 */
#include "gamecore/ActionQueue.h"

namespace lq {

void ActionQueue::Enqueue(Callback action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
}

std::size_t ActionQueue::Drain() {
    std::size_t ran = 0;
    for (;;) {
        // Moved out under the lock but called after its release, so an action may call Enqueue
        // without deadlocking.
        Callback action;
        {
            std::lock_guard lock(mutex_);
            if (actions_.empty()) return ran;
            action = std::move(actions_.front());
            actions_.pop_front();
        }
        action();
        ++ran;
    }
}

std::size_t ActionQueue::Count() const {
    // A snapshot: another thread may change the size as soon as the lock is released.
    std::lock_guard lock(mutex_);
    return actions_.size();
}

} // namespace lq
