#pragma once
#include "platform/services/Task.h"
#include "platform/services/WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lq {

class HttpClient;
class HttpRequest;

enum class FetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Invalid, Throttled, Error };
const char* FetchStatusName(FetchStatus status);
const char* FetchFailureReasonName(FetchFailureReason reason);

struct FetchInfo {
    /// Pending also before the first fetch has finished.
    FetchStatus lastFetchStatus = FetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    /// When a throttled fetch may be tried again, as UTC text ("2024-05-01 12:00:00 UTC"); "" otherwise.
    std::string throttledEndTime;
};

/// Stand-in for the remote configuration service: a JSON object document fetched by HTTP GET from
/// setting remoteconfig.url, string values by key. Tasks finish on worker threads.
class RemoteConfig {
  public:
    struct Config {
        std::string url;                 ///< remoteconfig.url; empty: every fetch fails
        int throttleMax = 5;             ///< remoteconfig.throttle.max network fetches (0: no limit) ...
        double throttleWindow = 3600;    ///< ... within remoteconfig.throttle.window seconds
        std::size_t maxBytes = 1u << 20; ///< remoteconfig.maxbytes: a larger document is refused unread
        double timeoutSeconds = 30;      ///< remoteconfig.timeout: the whole fetch, however slow the server
        /// Wall clock in seconds since the Unix epoch; tests replace it.
        std::function<double()> now;
        static Config FromSettings();
    };

    RemoteConfig();
    explicit RemoteConfig(Config config, HttpClient* http = nullptr);
    ~RemoteConfig();

    /// Replaces the defaults (values used for keys the active configuration lacks).
    Task SetDefaults(std::map<std::string, std::string> defaults);
    /// Fetches the document unless a successful fetch is younger than `cacheExpirySeconds` (0:
    /// always ask the server). Faults on failure: no address, unreachable, HTTP error, malformed
    /// document, or throttled (more than throttleMax network fetches in the window). FetchInfo says why.
    Task FetchAsync(double cacheExpirySeconds);
    FetchInfo Info() const;
    /// Makes the last fetched values the active ones. They are visible to GetString as soon as this
    /// returns; the task only reports it (TaskOf<bool>: false when nothing new was fetched).
    TaskOf<bool> ActivateFetched();
    /// Keys of the defaults and of the active configuration together, sorted.
    std::vector<std::string> Keys() const;
    /// The active value, else the default, else "".
    std::string GetString(const std::string& key) const;

  private:
    /// `switchedOff`: no address is set, which is how remote configuration is turned off; the
    /// fetch still fails for the caller but the log says so as information, not as an error.
    void FinishFetch(Task task, bool ok, FetchFailureReason reason, const std::string& why,
                     std::map<std::string, std::string> values, bool switchedOff = false);
    double Now() const;

    Config config_;
    HttpClient* http_;
    std::unique_ptr<HttpClient> ownHttp_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> active_;
    std::map<std::string, std::string> fetched_;
    bool hasFetched_ = false;
    double lastSuccess_ = -1;
    std::deque<double> attempts_;
    FetchInfo info_;
    int inFlight_ = 0;
    std::vector<std::shared_ptr<HttpRequest>> requests_; ///< fetches on the wire, cancelled when destroyed
    std::condition_variable idle_;
    WorkerThread worker_{"Remote config"};
};

} // namespace lq
