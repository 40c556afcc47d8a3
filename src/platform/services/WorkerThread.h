#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace lq {

/// One background thread running posted jobs in order: the thread on which the service stand-ins
/// deliver their callbacks, as vendor SDKs do. Destruction runs what is still queued, then joins.
class WorkerThread {
  public:
    explicit WorkerThread(std::string name);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    /// Queues a job; callable from any thread, including a job on this worker.
    void Post(std::function<void()> job);
    /// Blocks until every job posted before the call has run. Returns at once on the worker itself
    /// (waiting there would wait for ever).
    void WaitIdle();
    bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }
    std::thread::id Id() const { return thread_.get_id(); }

  private:
    void Run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace lq
