/*
 * Start launches two independent chains. The remote configuration chain goes from FetchData to
 * FetchComplete, which queues ActivateFetched on ExecuteOnMainThread for Update to drain, and
 * there the values reach GlobalVariable::timerad and the cross-promotion object. The dependency
 * chain continues on a worker thread into StartMessaging, which registers the static message and
 * token handlers. The Shared block can outlive the component, and its mutex orders the worker's
 * steps against OnDestroy.
 */
#include "services/ServiceControl.h"

#include <cctype>
#include <charconv>
#include <map>
#include <mutex>

#include "crosspromo/KScrossinstall.h"
#include "gamecore/FirstInstance.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/Messaging.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/Services.h"
#include "services/GlobalVariable.h"

namespace lq {

Ref<ServiceControl> ServiceControl::mInstance;

LQ_REFLECT(ServiceControl) {
    Reflect<ServiceControl>("ServiceControl").field("topic", &ServiceControl::topic);
}

// What the worker-thread continuations may touch. The component clears `alive` when it goes, under
// the same lock the messaging start step holds, so that step either finishes before the handlers
// are removed or never adds them.
struct ServiceControl::Shared {
    std::mutex mutex;
    bool alive = true;
    Messaging* messaging = nullptr;
    // Zero stands for no handler registered, and OnDestroy skips the removal then.
    int messageHandler = 0;
    int tokenHandler = 0;
};

ServiceControl* ServiceControl::Instance() {
    if (!mInstance)
        if (Scene* scene = Scene::Current()) mInstance = scene->FindObjectOfType<ServiceControl>(true);
    return mInstance.get();
}

void ServiceControl::Start() {
    // A duplicate leaves here with shared_ still null, so it starts no fetch and no messaging, and
    // OnDestroy has no handlers to remove for it.
    if (!TakeFirstInstance(mInstance, this, duplicate_)) return;
    shared_ = std::make_shared<Shared>();
    shared_->messaging = Services::Current().messaging;

    FetchData();

    auto shared = shared_;
    // Copied on the main thread because the continuation may run after the component, and its
    // `topic` member, are gone.
    std::string subscribeTo = topic;
    ServicePlatform::CheckAndFixDependenciesAsync().ContinueWith(
        [shared, subscribeTo, this](const TaskOf<DependencyStatus>& task) {
            const DependencyStatus status = task.Result();
            {
                // `this` is a raw pointer here and may be used only under this lock once `alive`
                // is confirmed, since OnDestroy must take the same lock before the component goes.
                // The scope ends before StartMessaging, which locks the same mutex and would
                // otherwise deadlock.
                std::lock_guard lock(shared->mutex);
                if (!shared->alive) return;
                dependencyStatus = status;
            }
            if (status == DependencyStatus::Available)
                StartMessaging(shared, subscribeTo);
            else
                Log::Error(std::string("Could not resolve all service dependencies: ") +
                           DependencyStatusName(status));
        });
    GameObject::DontDestroyOnLoad(gameObject());
}

void ServiceControl::Update() {
    ExecuteOnMainThread.Drain();
}

void ServiceControl::OnDestroy() {
    if (shared_) {
        std::lock_guard lock(shared_->mutex);
        shared_->alive = false;
        if (Messaging* m = shared_->messaging) {
            if (shared_->messageHandler) m->RemoveMessageReceived(shared_->messageHandler);
            if (shared_->tokenHandler) m->RemoveTokenReceived(shared_->tokenHandler);
        }
        shared_->messageHandler = shared_->tokenHandler = 0;
    }
    // Only the registered instance clears the slot; a destroyed duplicate leaves the first one in
    // place.
    if (mInstance.get() == this) mInstance.reset();
}

void ServiceControl::FetchData() {
    std::map<std::string, std::string> defaults{{"adduration", ""}, {"ad_inhouse", ""}};
    Log::Info("Fetching data...");
    RemoteConfig* rc = Services::Current().remoteConfig;
    if (!rc) {
        Log::Error(
            "ServiceControl: no remote configuration service is installed; keeping the built-in values");
        return;
    }
    Ref<ServiceControl> self(this);
    rc->SetDefaults(std::move(defaults)).ContinueWithOnMainThread([self, rc](const Task&) {
        // By the time the defaults are set the component may be destroyed or the service replaced;
        // `rc` is compared before use because it is a raw pointer.
        if (!self || Services::Current().remoteConfig != rc) return;
        rc->FetchAsync(0).ContinueWithOnMainThread([self](const Task& fetch) {
            if (ServiceControl* sc = self) sc->FetchComplete(fetch);
        });
    });
}

// The task's state is only logged; what happens next depends on the service's own lastFetchStatus,
// and just Success leads to activation.
void ServiceControl::FetchComplete(const Task& fetchTask) {
    if (fetchTask.IsCancelled())
        Log::Info("Fetch canceled.");
    else if (fetchTask.IsFaulted())
        Log::Info("Fetch encountered an error.");
    else if (fetchTask.IsCompleted())
        Log::Info("Fetch completed successfully!");

    RemoteConfig* rc = Services::Current().remoteConfig;
    if (!rc) return;
    const FetchInfo info = rc->Info();
    switch (info.lastFetchStatus) {
    case FetchStatus::Pending:
        Log::Info("Latest Fetch call still pending.");
        return;
    case FetchStatus::Failure:
        if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
            Log::Info("Fetch throttled until " + info.throttledEndTime);
        else if (info.lastFetchFailureReason == FetchFailureReason::Error)
            Log::Info("Fetch failed for unknown reason");
        return;
    case FetchStatus::Success: {
        Ref<ServiceControl> self(this);
        ExecuteOnMainThread.Enqueue([self] {
            if (ServiceControl* sc = self) sc->ActivateFetched();
        });
        return;
    }
    }
}

// Trims blanks, skips one plus sign and requires the number to use up the rest. " +45 " is cut to
// "+45" and gives 45; "4.5" stops at the point with `ptr` short of `last` and fails, as does a
// value too large for int. `seconds` is written only on success.
bool ServiceControl::ParseAdDuration(const std::string& text, int& seconds) {
    size_t b = 0, e = text.size();
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    if (b == e) return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    if (*first == '+') ++first; // from_chars takes a minus sign only
    int value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return false;
    seconds = value;
    return true;
}

void ServiceControl::ActivateFetched() {
    RemoteConfig* rc = Services::Current().remoteConfig;
    if (!rc) return;
    rc->ActivateFetched(); // its values are readable at once; the task only reports it
    for (const std::string& key : rc->Keys()) {
        Log::Info("key: " + key);
        const std::string value = rc->GetString(key);
        if (key == "adduration") {
            int seconds = 0;
            // ShowAds::InterstitialStep reads timerad at each request, so a new interval applies
            // from the next one; "30" becomes 30.0 seconds.
            if (ParseAdDuration(value, seconds))
                GlobalVariable::timerad = float(seconds);
            else if (!value.empty())
                // The empty default only means the server has no value: nothing to report then.
                Log::Error("Remote config \"adduration\": \"" + value +
                           "\" is not a whole number of seconds; the interstitial interval stays " +
                           std::to_string(int(GlobalVariable::timerad)) + " s");
        } else if (key == "ad_inhouse") {
            if (!value.empty())
                if (KScrossinstall* cross = KScrossinstall::instance) cross->InitCrossAds(value);
        }
    }
}

// Touches no component state, which lets it run on whichever thread delivers the message.
void ServiceControl::OnMessageReceived(const Message& e) {
    Log::Info("Received a new message");
    if (e.notification) {
        Log::Info("title: " + e.notification->title);
        Log::Info("body: " + e.notification->body);
    }
    if (!e.from.empty()) Log::Info("from: " + e.from);
    if (!e.link.empty()) Log::Info("link: " + e.link);
    if (!e.data.empty()) {
        Log::Info("data:");
        for (const auto& [key, value] : e.data)
            Log::Info("  " + key + ": " + value);
    }
}

void ServiceControl::OnTokenReceived(const std::string&) {
    Log::Info("Received Registration Token");
}

bool ServiceControl::LogTaskCompletion(const Task& task, const std::string& operation) {
    switch (task.State()) {
    case TaskState::Cancelled:
        Log::Info(operation + " canceled.");
        return false;
    case TaskState::Faulted:
        Log::Info(operation + " encounted an error.");
        for (const TaskError& error : task.Errors()) {
            // Code "5" with message "x" gives "Error.5: x"; without a code the message stands
            // alone.
            const std::string prefix = error.code.empty() ? std::string() : "Error." + error.code + ": ";
            Log::Info(prefix + error.message);
        }
        return false;
    case TaskState::Completed:
        Log::Info(operation + " completed");
        return true;
    // A task still pending is not logged and counts as not completed.
    case TaskState::Pending:
        break;
    }
    return false;
}

void ServiceControl::StartMessaging(const std::shared_ptr<Shared>& shared, const std::string& topic) {
    // Held throughout: the component's destruction waits for this step instead of racing it.
    std::lock_guard lock(shared->mutex);
    // The component may have been destroyed between the check in Start's continuation and this
    // lock, and `messaging` may be null.
    if (!shared->alive || !shared->messaging) return;
    Messaging* messaging = shared->messaging;
    messaging->SetTokenRegistrationOnInitEnabled(false);
    shared->messageHandler = messaging->AddMessageReceived(&ServiceControl::OnMessageReceived);
    shared->tokenHandler = messaging->AddTokenReceived(&ServiceControl::OnTokenReceived);
    // The continuations capture nothing and call a static method, so they may finish after the
    // component is gone.
    messaging->SubscribeAsync(topic).ContinueWith(
        [](const Task& task) { ServiceControl::LogTaskCompletion(task, "SubscribeAsync"); });
    Log::Info("Messaging initialized");
    messaging->RequestPermissionAsync().ContinueWith(
        [](const Task& task) { ServiceControl::LogTaskCompletion(task, "RequestPermissionAsync"); });
}

} // namespace lq
