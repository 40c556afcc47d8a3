#pragma once
#include "platform/services/Task.h"
#include "platform/services/WorkerThread.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace lq {

struct MessageNotification {
    std::string title;
    std::string body;
};

/// One push message. On the desktop it is a JSON file dropped into the inbox folder:
/// {"from": "...", "notification": {"title": "...", "body": "..."}, "link": "...", "data": {"k": "v"}}
/// (every member optional; non-text data values are kept as their JSON text).
struct Message {
    std::string from;
    std::optional<MessageNotification> notification;
    std::string link;
    std::map<std::string, std::string> data;
    std::string messageId; ///< the inbox file's name
};

/// Stand-in for the push-messaging service. A worker thread scans <inbox>/*.json every
/// messaging.poll seconds (files written elsewhere should appear by rename); each message is moved
/// to inbox/done/ and delivered to the MessageReceived handlers on that thread. A file that is not
/// a valid message is moved to inbox/failed/ with an error line. Messages wait in the inbox until a
/// handler is registered, and the token is held until a TokenReceived handler is.
class Messaging {
  public:
    using MessageHandler = std::function<void(const Message&)>;
    using TokenHandler = std::function<void(const std::string& token)>;

    Messaging();
    /// Stops polling after delivering what is queued.
    ~Messaging();
    Messaging(const Messaging&) = delete;
    Messaging& operator=(const Messaging&) = delete;

    /// The folder to watch (created if missing); "" stops watching.
    void SetInboxDir(const std::string& dir);
    /// Whether a registration token is made as soon as a handler is added (default true). Off, the
    /// token is made by the first SubscribeAsync.
    void SetTokenRegistrationOnInitEnabled(bool enabled);
    bool TokenRegistrationOnInitEnabled() const;

    int AddMessageReceived(MessageHandler handler);
    /// After it returns (from another thread than the messaging thread) the handler never runs again.
    void RemoveMessageReceived(int id);
    int AddTokenReceived(TokenHandler handler);
    void RemoveTokenReceived(int id);

    /// Topic names use letters, digits and - _ . ~ %; anything else faults with code InvalidTopicName.
    Task SubscribeAsync(const std::string& topic);
    /// Completes when setting messaging.permission is granted (default); faults (PermissionDenied)
    /// when it is denied.
    Task RequestPermissionAsync();

    std::set<std::string> Topics() const;
    /// Scans the inbox now and returns once everything found has been delivered (tests, headless).
    void PollNow();

  private:
    void Poll();
    void EnsureToken();
    void DeliverToken();
    void PollerLoop();

    mutable std::mutex mutex_;
    std::string inbox_;
    bool tokenOnInit_ = true;
    std::string token_;
    bool tokenDelivered_ = false;
    std::set<std::string> topics_;
    int nextId_ = 1;
    std::map<int, MessageHandler> messageHandlers_;
    std::map<int, TokenHandler> tokenHandlers_;
    std::mutex deliveryMutex_;
    double pollSeconds_ = 1.0;
    bool pollQueued_ = false;
    bool stop_ = false;
    std::condition_variable wake_;

    WorkerThread worker_{"Messaging"};
    std::thread poller_;
};

} // namespace lq
