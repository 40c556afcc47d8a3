#pragma once
#include <cstddef>
#include <functional>

namespace lq {

/// Process-wide FIFO of actions for the main thread: service continuations that must touch game
/// state are posted here from any thread, and the app drains it once per frame.
class MainThreadDispatcher {
  public:
    /// Queues an action; any thread.
    static void Post(std::function<void()> action);
    /// Main thread only: runs queued actions oldest first until the queue is empty (actions posted
    /// during the drain run in the same drain). Returns how many ran.
    static std::size_t Drain();
    static std::size_t Pending();
    /// Drops everything queued (tests, shutdown).
    static void Clear();
};

} // namespace lq
