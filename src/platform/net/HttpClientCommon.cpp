// The half of the HTTP client that does not depend on the transport: requests, their queue, their
// completion and the options read from settings. The transfers themselves are in HttpClient.cpp (curl)
// and HttpClientWeb.cpp (the browser).
#include "platform/net/HttpClient.h"

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace lq {
namespace {
bool IsHttpUrl(const std::string& url) {
    auto lower = [&](size_t n) {
        std::string s = url.substr(0, n);
        for (auto& c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(7) == "http://" || lower(8) == "https://";
}
} // namespace

bool HttpRequest::Wait(double seconds) const {
    std::unique_lock lock(waitMutex_);
    // The predicate is tested under waitMutex_, which Finish also holds while setting done_, so
    // completion cannot slip in between the test and the sleep. A request that is already done
    // returns at once.
    auto done = [this] { return Done(); };
    if (seconds < 0) {
        waitCv_.wait(lock, done);
        return true;
    }
    return waitCv_.wait_for(lock, std::chrono::duration<double>(seconds), done);
}

void HttpRequest::Cancel() {
    // This only raises a flag; the worker notices it and ends the transfer itself. Wake is there
    // for a worker that is sleeping, and once the outcome is final there is nothing left to
    // interrupt.
    cancel_ = true;
    if (!Ended() && client_) client_->Wake();
}

HttpClient::Options HttpClient::Options::FromSettings() {
    Options o;
    o.connectTimeoutSeconds = Settings::GetInt("http.connecttimeout", int(o.connectTimeoutSeconds));
    o.lowSpeedSeconds = Settings::GetInt("http.lowspeedtime", int(o.lowSpeedSeconds));
    o.totalTimeoutSeconds = Settings::GetFloat("http.totaltimeout", float(o.totalTimeoutSeconds));
    // Both counts are held to at least 1. A queue limit of 0 would make Get refuse everything,
    // since 0 outstanding already reaches it.
    o.maxParallel = std::max(1, Settings::GetInt("http.parallel", o.maxParallel));
    o.maxQueued = std::max(1, Settings::GetInt("http.queue", o.maxQueued));
    int maxBytes = Settings::GetInt("http.maxbytes", int(o.maxBytes));
    // Zero or a negative setting keeps the built-in limit.
    if (maxBytes > 0) o.maxBytes = std::size_t(maxBytes);
    return o;
}

HttpClient::HttpClient() : HttpClient(Options::FromSettings()) {}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url,
                                             std::function<void(HttpRequest&)> onDone) {
    return Get(url, RequestOptions{}, std::move(onDone));
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, RequestOptions options,
                                             std::function<void(HttpRequest&)> onDone) {
    auto request = std::make_shared<HttpRequest>();
    request->url_ = url;
    request->onDone_ = std::move(onDone);
    request->client_ = this;
    // A positive limit on the request wins, otherwise the client's applies: 5 against a default of
    // 60 gives 5, and 0 gives 60.
    request->totalTimeout_ =
        options.totalTimeoutSeconds > 0 ? options.totalTimeoutSeconds : options_.totalTimeoutSeconds;
    request->maxBytes_ = options.maxBytes > 0 ? options.maxBytes : options_.maxBytes;
    request->toFile_ = std::move(options.toFile);
    auto refuse = [&](const std::string& why) {
        request->networkError_ = true;
        request->errorText_ = why;
        Finish(request);
        return request;
    };
    if (!IsHttpUrl(url)) return refuse("only http and https addresses can be fetched");
    {
        // stop_, the count and the queue are examined and changed as one step, so parallel callers
        // cannot overshoot maxQueued. The lock must end before Wake, which in the browser takes
        // mutex_ itself.
        std::lock_guard lock(mutex_);
        if (stop_) {
            request->networkError_ = true;
            request->errorText_ = "cancelled";
        } else if (outstanding_ >= options_.maxQueued) {
            request->networkError_ = true;
            request->errorText_ = "too many requests at once (" + std::to_string(outstanding_) + ")";
        } else {
            // Only queued requests are counted, and the worker takes one off for each it ends.
            // With a limit of 64, the 65th outstanding request is refused.
            ++outstanding_;
            queued_.push_back(request);
        }
    }
    if (request->networkError_)
        Finish(request);
    else
        Wake();
    return request;
}

void HttpClient::StartWorker() {
    thread_ = std::thread([this] { Run(); });
}

void HttpClient::StopWorker() {
    {
        std::lock_guard lock(mutex_);
        // From here on Get answers "cancelled", and the worker's wait condition holds even with an
        // empty queue, letting Run return.
        stop_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
}

void HttpClient::Finish(const std::shared_ptr<HttpRequest>& request) {
    // The outcome fields must be written before this store, because the accessors report them only
    // once ended_ is set. It precedes the callback so that onDone can read the result, while done_
    // stays false until the callback returns.
    request->ended_.store(true, std::memory_order_release);
    if (request->onDone_) {
        try {
            request->onDone_(*request);
        } catch (const std::exception& e) {
            Log::Error(std::string("HTTP completion callback threw: ") + e.what());
        }
        // Releases whatever the callback captured; a captured handle to this same request would
        // otherwise keep it alive forever.
        request->onDone_ = nullptr;
    }
    {
        std::lock_guard lock(request->waitMutex_);
        request->done_.store(true, std::memory_order_release);
    }
    request->waitCv_.notify_all();
}

} // namespace lq
