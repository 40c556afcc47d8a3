/*
 * Implements a task whose copies share one state, guarded by one mutex. Finish moves that state
 * once from Pending to a final value, runs the stored continuations outside the lock, then marks
 * the task settled and wakes the waiters. A continuation attached after the state has changed runs
 * at once on the attaching thread.
 */
#include "platform/services/Task.h"

#include "platform/services/MainThreadDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace lq {

const char* TaskStateName(TaskState state) {
    switch (state) {
    case TaskState::Pending:
        return "Pending";
    case TaskState::Completed:
        return "Completed";
    case TaskState::Faulted:
        return "Faulted";
    case TaskState::Cancelled:
        return "Cancelled";
    }
    return "?";
}

struct Task::Shared {
    mutable std::mutex mutex;
    std::condition_variable finished;
    TaskState state = TaskState::Pending;
    bool settled = false; // finished and its continuations have run
    std::vector<TaskError> errors;
    std::any result;
    std::vector<Continuation> continuations;
};

Task::Task() : shared_(std::make_shared<Shared>()) {}

Task Task::FromCompleted() {
    Task t;
    t.Complete();
    return t;
}

Task Task::FromFaulted(TaskError error) {
    Task t;
    t.Fault(std::move(error));
    return t;
}

TaskState Task::State() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state;
}

std::vector<TaskError> Task::Errors() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->errors;
}

std::any Task::ResultAny() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->result;
}

void Task::ContinueWith(Continuation next) const {
    if (!next) return;
    {
        std::lock_guard lock(shared_->mutex);
        // Checked and stored under the same lock Finish holds when it takes the list, so a
        // continuation is either in that list or run below; it cannot fall between the two.
        if (shared_->state == TaskState::Pending) {
            shared_->continuations.push_back(std::move(next));
            return;
        }
    }
    next(*this);
}

void Task::ContinueWithOnMainThread(Continuation next) const {
    if (!next) return;
    // The posted job holds its own copy of the task, which keeps the shared state alive until the
    // job has run.
    ContinueWith(
        [next = std::move(next)](const Task& t) { MainThreadDispatcher::Post([t, next] { next(t); }); });
}

bool Task::Wait(double seconds) const {
    std::unique_lock lock(shared_->mutex);
    // Tests settled and not the state, because State() already reads as finished while
    // continuations are still running. For the same reason an unlimited Wait from inside one of
    // those continuations would not return.
    auto done = [this] { return shared_->settled; };
    if (seconds < 0) {
        shared_->finished.wait(lock, done);
        return true;
    }
    // With 0 seconds this is a poll that gives the current answer.
    return shared_->finished.wait_for(lock, std::chrono::duration<double>(seconds), done);
}

bool Task::Complete() {
    return Finish(TaskState::Completed, {}, {});
}
bool Task::Fault(std::vector<TaskError> errors) {
    return Finish(TaskState::Faulted, std::move(errors), {});
}
bool Task::Cancel() {
    return Finish(TaskState::Cancelled, {}, {});
}

bool Task::Finish(TaskState state, std::vector<TaskError> errors, std::any result) {
    std::vector<Continuation> run;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->state != TaskState::Pending) return false;
        shared_->state = state;
        shared_->errors = std::move(errors);
        shared_->result = std::move(result);
        run.swap(shared_->continuations);
    }
    // Outside the lock: a continuation may read this task or attach another one.
    for (auto& next : run)
        next(*this);
    {
        std::lock_guard lock(shared_->mutex);
        // Set under the mutex, so a waiter cannot test the flag, miss the notify and then go to
        // sleep.
        shared_->settled = true;
    }
    shared_->finished.notify_all();
    return true;
}

} // namespace lq
