/*
 * Fetches a JSON object over HTTP and serves its members as text by key. A document passes through
 * two stages: a successful fetch stores it in fetched_, and only ActivateFetched copies it to
 * active_, which lookups consult before defaults_. FetchAsync answers from the cache, refuses, or
 * starts a request whose completion ends in FinishFetch. mutex_ guards the maps and the fetch
 * state, and inFlight_ counts unfinished fetches so that the destructor can wait for them.
 */
#include "platform/services/RemoteConfig.h"

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/Settings.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <set>

namespace lq {
namespace {
// Remote configuration addresses may carry an API key in the query: never log it.
std::string Shown(const std::string& url) {
    // With neither character present the search gives npos and the whole text is kept; a/b?key=1
    // becomes a/b.
    return url.substr(0, url.find_first_of("?#"));
}

std::string UtcText(double secondsSinceEpoch) {
    return Strings::FormatTime(std::time_t(secondsSinceEpoch), "%Y-%m-%d %H:%M:%S UTC", Strings::Zone::Utc);
}
} // namespace

const char* FetchStatusName(FetchStatus status) {
    switch (status) {
    case FetchStatus::Success:
        return "Success";
    case FetchStatus::Failure:
        return "Failure";
    case FetchStatus::Pending:
        return "Pending";
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new enumerator has no name here.
    return "?";
}

const char* FetchFailureReasonName(FetchFailureReason reason) {
    switch (reason) {
    case FetchFailureReason::None:
        return "None";
    case FetchFailureReason::Invalid:
        return "Invalid";
    case FetchFailureReason::Throttled:
        return "Throttled";
    case FetchFailureReason::Error:
        return "Error";
    }
    return "?";
}

RemoteConfig::Config RemoteConfig::Config::FromSettings() {
    // The member initialisers serve as fallbacks for settings that are not present. `now` stays
    // empty, which selects the system clock.
    Config c;
    c.url = Settings::GetString("remoteconfig.url", "");
    c.throttleMax = Settings::GetInt("remoteconfig.throttle.max", c.throttleMax);
    c.throttleWindow = Settings::GetFloat("remoteconfig.throttle.window", float(c.throttleWindow));
    // Zero and negative values are ignored: a negative one would turn into a huge limit when cast
    // to size_t.
    if (int maxBytes = Settings::GetInt("remoteconfig.maxbytes", int(c.maxBytes)); maxBytes > 0)
        c.maxBytes = std::size_t(maxBytes);
    c.timeoutSeconds = Settings::GetFloat("remoteconfig.timeout", float(c.timeoutSeconds));
    return c;
}

RemoteConfig::RemoteConfig() : RemoteConfig(Config::FromSettings()) {}

// The client is not owned, so one passed in must outlive this object.
RemoteConfig::RemoteConfig(Config config, HttpClient* http)
    : config_(std::move(config)), http_(http ? http : &HttpClient::Shared()) {}

RemoteConfig::~RemoteConfig() {
    // A fetch's completion refers to this object: cancel the ones in flight, then wait for their
    // completions (which the client runs at once for a cancelled request).
    std::unique_lock lock(mutex_);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // Taken out under the lock but cancelled without it, because a cancelled request runs its
    // completion at once and FinishFetch locks mutex_.
    requests.swap(requests_);
    lock.unlock();
    for (auto& r : requests)
        r->Cancel();
    lock.lock();
    idle_.wait(lock, [this] { return inFlight_ == 0; });
    lock.unlock();
    // The count does not cover tasks that were merely posted for completion, so the worker is
    // drained as well.
    worker_.WaitIdle();
}

double RemoteConfig::Now() const {
    // Called with mutex_ held, so a replacement clock must not call back into this object.
    if (config_.now) return config_.now();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Task RemoteConfig::SetDefaults(std::map<std::string, std::string> defaults) {
    Task task;
    {
        std::lock_guard lock(mutex_);
        // Lookups see the new defaults before this method returns; the task only reports it.
        defaults_ = std::move(defaults);
    }
    worker_.Post([task]() mutable { task.Complete(); });
    return task;
}

Task RemoteConfig::FetchAsync(double cacheExpirySeconds) {
    Task task;
    std::unique_lock lock(mutex_);
    double now = Now();
    // lastSuccess_ is -1 until a fetch succeeds. With an expiry of 3600 and a success at 1000, a
    // call at 4599 is answered from the cache and one at 4600 goes on to the server.
    if (cacheExpirySeconds > 0 && lastSuccess_ >= 0 && now - lastSuccess_ < cacheExpirySeconds) {
        info_ = FetchInfo{FetchStatus::Success, FetchFailureReason::None, ""};
        worker_.Post([task]() mutable { task.Complete(); });
        return task;
    }
    if (config_.url.empty()) {
        // Counted before the lock is released, so the destructor waits for the posted FinishFetch,
        // which takes the count down. This path returns before an attempt is recorded, so it uses
        // up no throttle allowance.
        ++inFlight_;
        lock.unlock();
        worker_.Post([this, task] {
            FinishFetch(task, false, FetchFailureReason::Error,
                        "no address is set (setting remoteconfig.url)", {}, true);
        });
        return task;
    }
    // Attempts are kept oldest first. With 5 allowed per 3600 s and attempts at 0, 10, 20, 30 and
    // 40, a call at 100 is refused until 3600; at 3600 the first one drops out and the call goes
    // through.
    while (!attempts_.empty() && now - attempts_.front() >= config_.throttleWindow)
        attempts_.pop_front();
    if (config_.throttleMax > 0 && int(attempts_.size()) >= config_.throttleMax) {
        std::string until = UtcText(attempts_.front() + config_.throttleWindow);
        info_ = FetchInfo{FetchStatus::Failure, FetchFailureReason::Throttled, until};
        Log::Error("Remote config: fetch throttled until " + until);
        worker_.Post([task]() mutable { task.Fault(TaskError{"fetch throttled", "Throttled"}); });
        return task;
    }
    // Recorded at the start, so failed requests count towards the limit too.
    attempts_.push_back(now);
    info_.lastFetchStatus = FetchStatus::Pending;
    ++inFlight_;
    std::string url = config_.url;
    // Released before the request starts: its completion may run before Get returns, and it locks
    // mutex_.
    lock.unlock();

    HttpClient::RequestOptions options;
    options.maxBytes = config_.maxBytes;
    options.totalTimeoutSeconds = config_.timeoutSeconds;
    auto request = http_->Get(url, options, [this, task, url](HttpRequest& r) {
        if (!r.Succeeded()) {
            FinishFetch(task, false, FetchFailureReason::Error,
                        "request to " + Shown(url) + " failed: " + r.ErrorText(), {});
            return;
        }
        // The document is printed value by value below: its depth is bounded before that.
        nlohmann::json doc;
        std::string why;
        if (!ParseBoundedJson(r.Text(), doc, why)) {
            FinishFetch(task, false, FetchFailureReason::Error, "document from " + Shown(url) + ": " + why,
                        {});
            return;
        }
        if (!doc.is_object()) {
            FinishFetch(task, false, FetchFailureReason::Error,
                        "document from " + Shown(url) + " is not a JSON object", {});
            return;
        }
        std::map<std::string, std::string> values;
        // Strings lose their quotes, while numbers, booleans, null and nested values keep their
        // JSON text: 5 becomes "5".
        for (auto& [key, value] : doc.items())
            values[key] = value.is_string() ? value.get<std::string>() : value.dump();
        FinishFetch(task, true, FetchFailureReason::None, "", std::move(values));
    });
    lock.lock();
    // A request that has already completed needs no cancelling and is not kept. Finished ones are
    // dropped here, so the list does not grow with every fetch.
    if (!request->Done()) {
        std::erase_if(requests_, [](const auto& r) { return r->Done(); });
        requests_.push_back(std::move(request));
    }
    return task;
}

void RemoteConfig::FinishFetch(Task task, bool ok, FetchFailureReason reason, const std::string& why,
                               std::map<std::string, std::string> values, bool switchedOff) {
    // Read before `values` is moved from.
    std::size_t count = values.size();
    {
        std::lock_guard lock(mutex_);
        if (ok) {
            // Replaces an earlier document that was never activated. The cache age starts when the
            // document arrives, not when it was requested.
            fetched_ = std::move(values);
            hasFetched_ = true;
            lastSuccess_ = Now();
            info_ = FetchInfo{FetchStatus::Success, FetchFailureReason::None, ""};
        } else {
            // Whatever was fetched or activated before stays as it was.
            info_ = FetchInfo{FetchStatus::Failure, reason, ""};
        }
    }
    // Logging and completion happen without mutex_, so code run by the task can call this object.
    if (ok) {
        Log::Info("Remote config: fetched " + std::to_string(count) + " values");
        task.Complete();
    } else {
        if (switchedOff)
            Log::Info("Remote config: off, " + why + "; the built-in values are used");
        else
            Log::Error("Remote config: fetch failed: " + why);
        task.Fault(TaskError{"remote config fetch failed: " + why, ""});
    }
    std::lock_guard lock(mutex_);
    // Comes last, so the destructor cannot proceed while the task is still being completed.
    --inFlight_;
    idle_.notify_all(); // under the lock: the destructor may free this object once it sees zero
}

FetchInfo RemoteConfig::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

TaskOf<bool> RemoteConfig::ActivateFetched() {
    TaskOf<bool> task;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        if (hasFetched_) {
            // The whole active set is replaced, so a key the new document lacks falls back to its
            // default. Clearing the flag makes a second call report false until another fetch
            // succeeds.
            active_ = fetched_;
            hasFetched_ = false;
            changed = true;
        }
    }
    worker_.Post([task, changed]() mutable { task.Complete(changed); });
    return task;
}

std::vector<std::string> RemoteConfig::Keys() const {
    std::lock_guard lock(mutex_);
    // The set merges keys found in both maps and gives the sorted order.
    std::set<std::string> keys;
    for (auto& [k, v] : defaults_)
        keys.insert(k);
    for (auto& [k, v] : active_)
        keys.insert(k);
    return {keys.begin(), keys.end()};
}

std::string RemoteConfig::GetString(const std::string& key) const {
    std::lock_guard lock(mutex_);
    // An active value that is empty text still hides the default.
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return "";
}

} // namespace lq
