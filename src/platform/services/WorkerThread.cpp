/*
 * Runs queued jobs one at a time on a single thread, in the order they were posted. Post wakes Run
 * through wake_; Run signals idle_ once the queue is empty and no job is running, which is what
 * WaitIdle waits for. One mutex guards the queue and both flags.
 */
#include "platform/services/WorkerThread.h"

#include "platform/core/Log.h"

namespace lq {

WorkerThread::WorkerThread(std::string name) : name_(std::move(name)) {
    thread_ = std::thread([this] { Run(); });
}

WorkerThread::~WorkerThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WorkerThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerThread::WaitIdle() {
    if (IsCurrent()) return;
    std::unique_lock lock(mutex_);
    // Jobs posted by others during the wait count too, so they can prolong it.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void WorkerThread::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) break; // stop requested and nothing left to deliver
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked while the job runs, so the job can call Post without a deadlock; busy_ keeps
        // WaitIdle waiting even though the queue may already be empty.
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            // A throwing callback must not take the whole service thread down with it.
            Log::Error(name_ + ": a callback threw: " + e.what());
        } catch (...) {
            Log::Error(name_ + ": a callback threw an unknown exception");
        }
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

} // namespace lq
