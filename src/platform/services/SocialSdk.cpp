/*
 * Keeps an initialised flag, two call counters and one visibility callback behind one mutex.
 * Callbacks are posted to the main-thread dispatcher instead of being called here, so they run
 * outside the lock. Init has to come first, or ActivateApp is not counted.
 */
#include "platform/services/SocialSdk.h"

#include "platform/core/Log.h"
#include "platform/services/MainThreadDispatcher.h"

namespace lq {

bool SocialSdk::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

void SocialSdk::Init(InitComplete onComplete, Visibility onVisibility) {
    {
        std::lock_guard lock(mutex_);
        ++initCalls_;
        initialized_ = true;
        // A second Init replaces the earlier callback; passing an empty one turns the notices off.
        onVisibility_ = std::move(onVisibility);
    }
    Log::Info("Social SDK: initialised (local stand-in)");
    if (onComplete) MainThreadDispatcher::Post(std::move(onComplete));
}

void SocialSdk::ActivateApp() {
    {
        std::lock_guard lock(mutex_);
        if (!initialized_) {
            Log::Error("Social SDK: ActivateApp called before Init; ignored");
            return;
        }
        ++activateCalls_;
    }
    Log::Info("Social SDK: app activated");
}

void SocialSdk::NotifyGameShown(bool shown) {
    Visibility callback;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock, so a later Init cannot change the callback this notice will use.
        callback = onVisibility_;
    }
    if (callback) MainThreadDispatcher::Post([callback, shown] { callback(shown); });
}

int SocialSdk::InitCalls() const {
    std::lock_guard lock(mutex_);
    return initCalls_;
}

int SocialSdk::ActivateCalls() const {
    std::lock_guard lock(mutex_);
    return activateCalls_;
}

} // namespace lq
