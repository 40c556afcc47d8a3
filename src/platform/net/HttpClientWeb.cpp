// HTTP in the browser: the page's own network stack (with its certificate checks and CORS) through
// XMLHttpRequest, run synchronously on the client's worker thread, which is a web worker here. The
// outcome has the same shape as on the desktop: network error, HTTP error or the body.
#include "platform/net/HttpClient.h"

#include <emscripten.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lq {
namespace {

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

HttpClient::HttpClient(Options options) : options_(options) {
    multi_ = new WebState();
    StartWorker();
}

HttpClient::~HttpClient() {
    StopWorker();
    delete static_cast<WebState*>(multi_);
}

void HttpClient::Wake() {
    std::lock_guard lock(mutex_);
    StateOf(multi_).wake.notify_all();
}

namespace {
// A streamed request's body goes into its file (created anew) and is synced; on failure the file
// is removed. Returns the error, empty on success.
std::string WriteNewFile(const std::string& path, const unsigned char* data, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + path + ": " + std::strerror(errno);
    std::string error;
    for (std::size_t done = 0; done < size && error.empty();) {
        ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0)
            error = "cannot write " + path + ": " + std::strerror(errno);
        else
            done += std::size_t(w);
    }
    if (error.empty() && ::fsync(fd) != 0) error = "cannot write " + path + ": " + std::strerror(errno);
    ::close(fd);
    if (!error.empty()) ::unlink(path.c_str());
    return error;
}
} // namespace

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
            int status = lq_http_get(r.url_.c_str(), double(r.maxBytes_), r.totalTimeout_ * 1000.0, &body,
                                     &length, error, int(sizeof error));
            const std::size_t size = std::size_t(length);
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
                } else if (!r.toFile_.empty()) {
                    std::string why = WriteNewFile(r.toFile_, body, size);
                    if (why.empty()) {
                        r.received_ = size;
                    } else {
                        r.networkError_ = true;
                        r.errorText_ = why;
                    }
                } else {
                    r.body_.assign(body, body + size);
                    r.received_ = size;
                }
            }
            std::free(body);
        }
        if (r.networkError_ || r.httpError_) r.body_.clear();
        {
            std::lock_guard lock(mutex_);
            --outstanding_;
        }
        Finish(request);
    }
}

} // namespace lq
