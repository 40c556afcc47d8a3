#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lq {

/// One GET request and, once `Done()`, its outcome. Owned through shared_ptr: dropping the last
/// handle before completion is safe (the client keeps its own until the transfer ends).
class HttpRequest {
  public:
    const std::string& Url() const { return url_; }
    /// True once the transfer has ended in any way and its `onDone` has returned; the outcome below
    /// is final from then on (and already inside `onDone`).
    bool Done() const { return done_.load(std::memory_order_acquire); }
    /// No HTTP answer: refused, unresolvable, TLS/certificate failure, timeout, cancelled, too big.
    bool NetworkError() const { return Ended() && networkError_; }
    /// The server answered with a status of 400 or more.
    bool HttpError() const { return Ended() && httpError_; }
    bool Succeeded() const { return Ended() && !networkError_ && !httpError_; }
    /// HTTP status of the final answer (0 without one).
    long StatusCode() const { return Ended() ? status_ : 0; }
    /// Human-readable failure ("HTTP 404", curl's message...); empty on success.
    std::string ErrorText() const { return Ended() ? errorText_ : std::string(); }
    /// The response body (empty after any error, and for a request streamed into a file); read only
    /// after Done() or inside `onDone`.
    const std::vector<std::uint8_t>& Bytes() const { return body_; }
    /// Bytes received: the body's size, or what was written to the file of a streamed request.
    std::uint64_t Received() const { return received_; }
    std::string Text() const { return std::string(body_.begin(), body_.end()); }
    /// Blocks up to `seconds` (negative: no limit); worker threads and tests, never a frame.
    bool Wait(double seconds = -1) const;
    /// Asks the client to abandon the transfer; it then ends as a network error "cancelled". Call it
    /// while the client is alive.
    void Cancel();

  private:
    friend class HttpClient;
    bool Ended() const { return ended_.load(std::memory_order_acquire); }
    std::string url_;
    std::function<void(HttpRequest&)> onDone_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    bool networkError_ = false;
    bool httpError_ = false;
    long status_ = 0;
    std::string errorText_;
    std::vector<std::uint8_t> body_;
    std::uint64_t received_ = 0;
    double totalTimeout_ = 0;
    std::size_t maxBytes_ = 0;
    std::string toFile_;
    mutable std::mutex waitMutex_;
    mutable std::condition_variable waitCv_;
    class HttpClient* client_ = nullptr;
};

/// HTTP(S) GET on libcurl, into memory or streamed into a file, with the system's certificate
/// validation always on. Requests run side by side on one worker thread (a few at a time, the rest
/// wait their turn); poll `Done()` each frame or pass `onDone`. Every request has a total time
/// limit, and redirects are followed to http and https addresses only.
/// In the browser (HttpClientWeb.cpp) the same interface runs over the page's XMLHttpRequest on the
/// worker thread: one transfer at a time, CORS applies, only the total time limit is used, and an
/// answer is read whole before the size limit refuses it.
class HttpClient {
  public:
    struct Options {
        long connectTimeoutSeconds = 15;
        long lowSpeedSeconds = 30;       ///< abandon a transfer slower than 1 byte/s for this long
        double totalTimeoutSeconds = 60; ///< a whole request, however the server trickles
        std::size_t maxBytes = 256u << 20;
        int maxParallel = 4; ///< transfers on the wire at once
        int maxQueued = 64;  ///< requests waiting or running; more are refused at once
        /// Reads http.connecttimeout, http.lowspeedtime, http.totaltimeout, http.maxbytes,
        /// http.parallel and http.queue.
        static Options FromSettings();
    };

    /// What one request may differ in from the client's options.
    struct RequestOptions {
        double totalTimeoutSeconds = 0; ///< 0: the client's
        std::size_t maxBytes = 0;       ///< 0: the client's
        /// When set, the body is streamed into this file (created anew; it must not exist) instead
        /// of memory. After a failure the file is gone; after a success it is complete and synced.
        std::string toFile;
    };

    HttpClient();
    explicit HttpClient(Options options);
    /// Cancels what is still in flight (each ends as a network error) and joins the worker.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a GET. Only http and https URLs are fetched; anything else ends at once as a network
    /// error. `onDone` runs on the client's worker thread (or, for a refused URL, on the caller's)
    /// once the outcome is known, just before Done() turns true.
    std::shared_ptr<HttpRequest> Get(const std::string& url, std::function<void(HttpRequest&)> onDone = {});
    std::shared_ptr<HttpRequest> Get(const std::string& url, RequestOptions options,
                                     std::function<void(HttpRequest&)> onDone = {});

    /// The process-wide client the game's downloads use.
    static HttpClient& Shared();

  private:
    friend class HttpRequest;
    struct Transfer;
    void Run();
    void Wake();
    /// Starts the worker thread (Run) / stops it and waits for it: what every transport's
    /// constructor and destructor do around their own state.
    void StartWorker();
    void StopWorker();
    void Finish(const std::shared_ptr<HttpRequest>& request);

    Options options_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<HttpRequest>> queued_;
    int outstanding_ = 0; ///< queued or on the wire
    bool stop_ = false;
    void* multi_ = nullptr;
    std::thread thread_;
};

} // namespace lq
