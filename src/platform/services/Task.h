#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lq {

enum class TaskState { Pending, Completed, Faulted, Cancelled };
const char* TaskStateName(TaskState state);

/// One exception carried by a faulted task. `code` is set when the exception is the service's own
/// error type (its error-code name, e.g. "InvalidTopicName"); it is empty for any other failure.
struct TaskError {
    std::string message;
    std::string code;
};

/// Handle to an asynchronous service operation (copies share one state). The service completes it
/// on its worker thread; callers read its state or attach continuations.
class Task {
  public:
    using Continuation = std::function<void(const Task&)>;

    /// A new pending task.
    Task();
    static Task FromCompleted();
    static Task FromFaulted(TaskError error);

    TaskState State() const;
    bool IsPending() const { return State() == TaskState::Pending; }
    bool IsCompleted() const { return State() == TaskState::Completed; }
    bool IsFaulted() const { return State() == TaskState::Faulted; }
    bool IsCancelled() const { return State() == TaskState::Cancelled; }
    /// The exceptions of a faulted task, flattened, in the order they were raised.
    std::vector<TaskError> Errors() const;

    /// Runs `next` on the thread that finishes the task, or at once on the caller's thread when it
    /// has already finished. Continuations run in the order they were attached.
    void ContinueWith(Continuation next) const;
    /// Runs `next` on the main thread: it is posted to MainThreadDispatcher once the task finishes.
    void ContinueWithOnMainThread(Continuation next) const;
    /// Blocks up to `seconds` (negative: no limit) until the task has finished and the continuations
    /// attached before that have run (main-thread ones are posted by then); tests and shutdown only.
    bool Wait(double seconds = -1) const;

    /// Producer side. Only the first finish counts; later calls return false and change nothing.
    bool Complete();
    bool Fault(std::vector<TaskError> errors);
    bool Fault(TaskError error) { return Fault(std::vector<TaskError>{std::move(error)}); }
    bool Cancel();

  protected:
    bool Finish(TaskState state, std::vector<TaskError> errors, std::any result);
    std::any ResultAny() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

/// A task with a result, available once it has completed.
template <class T> class TaskOf : public Task {
  public:
    using Continuation = std::function<void(const TaskOf<T>&)>;

    bool Complete(T value) { return Finish(TaskState::Completed, {}, std::any(std::move(value))); }
    /// The result of a completed task; a default value otherwise.
    T Result() const {
        std::any v = ResultAny();
        if (const T* p = std::any_cast<T>(&v)) return *p;
        return T{};
    }
    void ContinueWith(Continuation next) const {
        TaskOf self = *this;
        Task::ContinueWith([self, next = std::move(next)](const Task&) { next(self); });
    }
    void ContinueWithOnMainThread(Continuation next) const {
        TaskOf self = *this;
        Task::ContinueWithOnMainThread([self, next = std::move(next)](const Task&) { next(self); });
    }
};

} // namespace lq
