#pragma once
#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/core/Callback.h"

namespace lq {

/// A component's main-thread action queue: a FIFO of parameterless actions. Enqueue from any thread
/// (SDK callbacks, task continuations); Drain only on the main thread, once per frame. Enqueue and
/// dequeue share one lock, and the lock is never held while an action runs.
class ActionQueue {
  public:
    /// Any thread. Empty actions are dropped.
    void Enqueue(Callback action);
    /// Main thread: runs the oldest action until the queue is empty; actions enqueued by a running
    /// action run in the same drain. Returns how many ran.
    std::size_t Drain();
    std::size_t Count() const;

  private:
    mutable std::mutex mutex_;
    std::deque<Callback> actions_;
};

} // namespace lq
