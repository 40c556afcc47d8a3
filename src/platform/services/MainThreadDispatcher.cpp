/*
 * Collects functions from any thread and runs them, in the order posted, on the thread that calls
 * Drain. One lock guards the shared queue.
 */
#include "platform/services/MainThreadDispatcher.h"

#include "platform/core/Log.h"

#include <deque>
#include <mutex>

namespace lq {
namespace {
struct DispatcherState {
    std::mutex mutex;
    std::deque<std::function<void()>> actions;
};
// Built on first use, which C++ makes thread-safe, so Post works even during static
// initialisation.
DispatcherState& State() {
    static DispatcherState s;
    return s;
}
} // namespace

void MainThreadDispatcher::Post(std::function<void()> action) {
    if (!action) return;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.actions.push_back(std::move(action));
}

// Actions posted by a running action run in the same call, so one that keeps reposting itself
// stops Drain from returning.
std::size_t MainThreadDispatcher::Drain() {
    auto& s = State();
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(s.mutex);
            if (s.actions.empty()) return ran;
            action = std::move(s.actions.front());
            s.actions.pop_front();
        }
        // Runs unlocked so the action can call Post. One that throws a std::exception is logged
        // and still counted.
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("Main-thread continuation threw: ") + e.what());
        }
        ++ran;
    }
}

std::size_t MainThreadDispatcher::Pending() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.actions.size();
}

void MainThreadDispatcher::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.actions.clear();
}

} // namespace lq
