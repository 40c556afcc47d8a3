#pragma once
#include <functional>
#include <mutex>

namespace lq {

/// Stand-in for the social SDK: initialisation and app activation only. It has nothing to talk to
/// on the desktop, so it records the calls (log lines and counters) and answers like the SDK would.
class SocialSdk {
  public:
    using InitComplete = std::function<void()>;
    /// Called with false when the SDK covers the game with its own screen, true when it gives it back.
    using Visibility = std::function<void(bool isGameShown)>;

    bool IsInitialized() const;
    /// Marks the SDK initialised; `onComplete` runs on the main thread (next dispatcher drain).
    void Init(InitComplete onComplete, Visibility onVisibility);
    /// Counts an app activation; before Init it is refused with an error line, as the SDK does.
    void ActivateApp();
    /// Tells the game the SDK covered (false) or uncovered (true) it; nothing on the desktop does.
    void NotifyGameShown(bool shown);

    int InitCalls() const;
    int ActivateCalls() const;

  private:
    mutable std::mutex mutex_;
    bool initialized_ = false;
    int initCalls_ = 0;
    int activateCalls_ = 0;
    Visibility onVisibility_;
};

} // namespace lq
