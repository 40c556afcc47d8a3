// HTTP in the browser: the page's own network stack (with its certificate checks and CORS) through
// XMLHttpRequest, run synchronously on the client's worker thread, which is a web worker here. The
// outcome has the same shape as on the desktop: network error, HTTP error or the body.
#include "platform/net/HttpClient.h"

#include "platform/core/Log.h"
#include "platform/services/Settings.h"

#include <emscripten.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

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

// Fills *body (malloc'ed, freed by the caller) and *length; returns the HTTP status, or 0 with
// `error` filled when no answer came (refused, blocked by CORS, timed out, too big).
// clang-format off
EM_JS(int, lq_http_get, (const char* url, double maxBytes, double timeoutMs, unsigned char** body,
                         double* length, char* error, int errorSize), {
    var fail = function(text) { stringToUTF8(text, error, errorSize); return 0; };
    var xhr = new XMLHttpRequest();
    try {
        xhr.open("GET", UTF8ToString(url), false);
        xhr.responseType = "arraybuffer";
        if (timeoutMs > 0) xhr.timeout = timeoutMs;
        xhr.send();
    } catch (e) {
        return fail(String(e && e.name === "TimeoutError" ? "timed out" : (e && e.message) || e));
    }
    if (!xhr.status) return fail("no answer from the server");
    var bytes = new Uint8Array(xhr.response || new ArrayBuffer(0));
    if (bytes.length > maxBytes) return fail("response larger than " + maxBytes + " bytes");
    var p = _malloc(Math.max(1, bytes.length));
    HEAPU8.set(bytes, p);
    HEAPU32[body >> 2] = p;
    HEAPF64[length >> 3] = bytes.length;
    return xhr.status;
});
// clang-format on

// What the desktop client keeps in curl's multi handle: here the worker's wake-up signal.
struct WebState {
    std::condition_variable wake;
};
WebState& StateOf(void* multi) {
    return *static_cast<WebState*>(multi);
}

} // namespace

bool HttpRequest::Wait(double seconds) const {
    std::unique_lock lock(waitMutex_);
    auto done = [this] { return Done(); };
    if (seconds < 0) {
        waitCv_.wait(lock, done);
        return true;
    }
    return waitCv_.wait_for(lock, std::chrono::duration<double>(seconds), done);
}

void HttpRequest::Cancel() {
    cancel_ = true;
    if (!Ended() && client_) client_->Wake();
}

HttpClient::Options HttpClient::Options::FromSettings() {
    Options o;
    o.connectTimeoutSeconds = Settings::GetInt("http.connecttimeout", int(o.connectTimeoutSeconds));
    o.lowSpeedSeconds = Settings::GetInt("http.lowspeedtime", int(o.lowSpeedSeconds));
    int maxBytes = Settings::GetInt("http.maxbytes", int(o.maxBytes));
    if (maxBytes > 0) o.maxBytes = std::size_t(maxBytes);
    return o;
}

HttpClient::HttpClient() : HttpClient(Options::FromSettings()) {}

HttpClient::HttpClient(Options options) : options_(options) {
    multi_ = new WebState();
    thread_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    delete static_cast<WebState*>(multi_);
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

void HttpClient::Wake() {
    std::lock_guard lock(mutex_);
    StateOf(multi_).wake.notify_all();
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url,
                                             std::function<void(HttpRequest&)> onDone) {
    auto request = std::make_shared<HttpRequest>();
    request->url_ = url;
    request->onDone_ = std::move(onDone);
    request->client_ = this;
    if (!IsHttpUrl(url)) {
        request->networkError_ = true;
        request->errorText_ = "only http and https addresses can be fetched";
        Finish(request);
        return request;
    }
    {
        std::lock_guard lock(mutex_);
        if (stop_) {
            request->networkError_ = true;
            request->errorText_ = "cancelled";
        } else {
            queued_.push_back(request);
        }
    }
    if (request->networkError_)
        Finish(request);
    else
        Wake();
    return request;
}

void HttpClient::Finish(const std::shared_ptr<HttpRequest>& request) {
    request->ended_.store(true, std::memory_order_release);
    if (request->onDone_) {
        try {
            request->onDone_(*request);
        } catch (const std::exception& e) {
            Log::Error(std::string("HTTP completion callback threw: ") + e.what());
        }
        request->onDone_ = nullptr;
    }
    {
        std::lock_guard lock(request->waitMutex_);
        request->done_.store(true, std::memory_order_release);
    }
    request->waitCv_.notify_all();
}

void HttpClient::Run() {
    for (;;) {
        std::shared_ptr<HttpRequest> request;
        {
            std::unique_lock lock(mutex_);
            StateOf(multi_).wake.wait(lock, [this] { return stop_ || !queued_.empty(); });
            if (queued_.empty()) return;
            request = queued_.front();
            queued_.erase(queued_.begin());
            if (stop_) {
                request->networkError_ = true;
                request->errorText_ = "cancelled";
            }
        }
        HttpRequest& r = *request;
        if (!r.networkError_ && r.cancel_) {
            r.networkError_ = true;
            r.errorText_ = "cancelled";
        }
        if (!r.networkError_) {
            unsigned char* body = nullptr;
            double length = 0;
            char error[256] = {};
            double timeoutMs = double(options_.connectTimeoutSeconds + options_.lowSpeedSeconds) * 1000.0;
            int status = lq_http_get(r.url_.c_str(), double(options_.maxBytes), timeoutMs, &body, &length,
                                     error, int(sizeof error));
            if (status == 0) {
                r.networkError_ = true;
                r.errorText_ = error[0] ? error : "network error";
            } else {
                r.status_ = status;
                if (status >= 400) {
                    r.httpError_ = true;
                    r.errorText_ = "HTTP " + std::to_string(status);
                } else if (r.cancel_) {
                    r.networkError_ = true;
                    r.errorText_ = "cancelled";
                } else {
                    r.body_.assign(body, body + std::size_t(length));
                }
            }
            std::free(body);
        }
        if (r.networkError_ || r.httpError_) r.body_.clear();
        Finish(request);
    }
}

} // namespace lq
