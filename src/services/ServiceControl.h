#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "gamecore/ActionQueue.h"
#include "platform/core/GameObject.h"
#include "platform/services/ServicePlatform.h"
#include "platform/services/Task.h"
#include "services/GlobalVariable.h"

namespace lq {

struct Message;

/// Starts the hosted services: fetches the remote configuration and applies "adduration" (the
/// interstitial interval) and "ad_inhouse" (the cross-promotion catalogue), checks the service
/// platform's dependencies and then starts push messaging. Service continuations run on worker
/// threads; everything that reaches game state goes through the main thread.
class ServiceControl : public Component {
  public:
    static Ref<ServiceControl> mInstance;
    /// mInstance, else the first ServiceControl of the scene (then registered).
    static ServiceControl* Instance();

    /// Written by the dependency check's continuation (a worker thread); read anywhere.
    std::atomic<DependencyStatus> dependencyStatus{DependencyStatus::UnavailableOther};
    std::string topic = GlobalVariable::applicationId;
    ActionQueue ExecuteOnMainThread;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Sets the defaults ("adduration", "ad_inhouse" → "") and starts a fetch that always asks the
    /// server; FetchComplete follows on the main thread.
    void FetchData();
    /// Logs how the fetch ended; on success queues the activation step. Main thread.
    void FetchComplete(const Task& fetchTask);
    /// Logs the message (title, body, sender, link, data). Any thread.
    static void OnMessageReceived(const Message& e);
    /// Notes that a registration token arrived; the token itself never goes to the log. Any thread.
    static void OnTokenReceived(const std::string& token);
    /// Logs how `task` ended; true only when it completed without fault or cancellation.
    static bool LogTaskCompletion(const Task& task, const std::string& operation);

    /// The interval "adduration" asks for: a decimal integer text (surrounding blanks allowed),
    /// false for anything else, the empty default among them.
    static bool ParseAdDuration(const std::string& text, int& seconds);

  private:
    void ActivateFetched();
    struct Shared;
    /// The messaging start step; runs on the dependency check's worker thread.
    static void StartMessaging(const std::shared_ptr<Shared>& shared, const std::string& topic);
    std::shared_ptr<Shared> shared_;
    bool duplicate_ = false;
};

} // namespace lq
