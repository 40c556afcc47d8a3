#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace lq {

/// A timed routine: a C++20 coroutine hosted by a component (Component::StartCoroutine).
/// Inside it: `co_await WaitSeconds(t)`, `co_await NextFrame()`, `co_await EndOfFrame()`,
/// `co_await OtherRoutine(...)` (runs it to its end first), or a WaitUntil. Name a WaitUntil before
/// awaiting it (`WaitUntil w(pred); co_await w;`): GCC 12 destroys a lambda written inside the
/// co_await expression twice, which double-releases whatever it captured.
/// Write routines as member functions or free functions taking arguments by value, never as
/// capturing lambdas: the lambda's captures die before the coroutine does.
class Routine {
  public:
    enum class Wait { None, Seconds, NextFrame, EndOfFrame, Until };
    struct promise_type {
        Wait wait = Wait::None;
        double resumeAt = 0;
        std::function<bool()> until;
        std::coroutine_handle<promise_type> child;
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return bool(h_); }

    // Awaiting a routine from another routine runs it to its end first.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(Handle parent);
    void await_resume() noexcept {}

    /// Resumes the innermost running part of a routine at game time `now` (seconds of the scene
    /// running it); returns false once the whole routine ended. `endOfFrame` tells which waits may
    /// resume now.
    static bool Step(Handle h, double now, bool endOfFrame);
    /// Runs a fresh routine up to its first wait, at game time `now`.
    static bool Begin(Handle h, double now);

  private:
    Handle h_;
};

struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::Wait::NextFrame; }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::Wait::EndOfFrame; }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = Routine::Wait::Until;
        h.promise().until = std::move(pred);
    }
    void await_resume() const noexcept {}
};

} // namespace lq
