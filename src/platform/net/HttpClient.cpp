/*
 * Downloads over HTTP with one loop that drives several curl transfers at once. Requests move from
 * a locked queue to a waiting list, then to a map of active transfers, and leave through one
 * closing step that fills in the result and releases the handle. Queue, stop flag and outstanding
 * count are shared under the mutex, while the waiting list and the map belong to the loop alone.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace lq {
namespace {
// curl's global setup is shared by the whole process, so it runs once however many clients are
// created.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

// State of one request on the wire. curl keeps raw pointers to this object and its error buffer,
// so it must stay at one address until the easy handle is cleaned up.
struct HttpClient::Transfer {
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::size_t maxBytes = 0;
    bool tooBig = false;
    int fd = -1; // the file a streamed body goes into
    std::string writeError;

    ~Transfer() {
        if (fd >= 0) ::close(fd);
    }

    // Receives each piece of the body after any decompression. Returning a count other than n
    // makes curl abort the transfer, and the flag or text set before that tells the closing step
    // why.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        HttpRequest& r = *t->request;
        // With a limit of 1000 and 900 bytes received, a piece of 200 is refused whole; a piece of
        // 100 reaches the limit exactly and is accepted.
        if (r.received_ + n > t->maxBytes) {
            t->tooBig = true;
            return 0; // makes curl stop with a write error
        }
        if (t->fd < 0) {
            r.body_.insert(r.body_.end(), data, data + n);
        } else {
            // write may take fewer bytes than asked, so the loop continues from where it stopped.
            for (size_t done = 0; done < n;) {
                ssize_t w = ::write(t->fd, data + done, n - done);
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) {
                    t->writeError = "cannot write " + r.toFile_ + ": " + std::strerror(errno);
                    return 0;
                }
                done += size_t(w);
            }
        }
        r.received_ += n;
        return n;
    }
};

HttpClient::HttpClient(Options options) : options_(options) {
    GlobalInit();
    // The multi handle must exist before the worker starts and be cleaned up only after it has
    // stopped, as the destructor does.
    multi_ = curl_multi_init();
    StartWorker();
}

HttpClient::~HttpClient() {
    StopWorker();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::Wake() {
    // curl allows this call from another thread; it cuts short the poll at the bottom of the loop,
    // so new work need not wait out its timeout.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    std::vector<std::shared_ptr<HttpRequest>> waiting; // taken from the queue, not yet on the wire

    auto finishOne = [&](const std::shared_ptr<HttpRequest>& request) {
        {
            std::lock_guard lock(mutex_);
            --outstanding_;
        }
        // Called after the lock is released, so Finish is not entered with the mutex held.
        Finish(request);
    };

    auto end = [&](std::map<CURL*, std::unique_ptr<Transfer>>::iterator it, CURLcode rc) {
        Transfer& t = *it->second;
        HttpRequest& r = *t.request;
        // The client's own reasons are tested before curl's code, because curl reports a refused
        // piece only as a general write error. A cancel wins even over a transfer that has just
        // succeeded.
        if (t.request->cancel_) {
            r.networkError_ = true;
            r.errorText_ = "cancelled";
        } else if (t.tooBig) {
            r.networkError_ = true;
            r.errorText_ = "response larger than " + std::to_string(t.maxBytes) + " bytes";
        } else if (!t.writeError.empty()) {
            r.networkError_ = true;
            r.errorText_ = t.writeError;
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            r.networkError_ = true;
            r.errorText_ =
                std::string("timed out (") + (t.errorBuffer[0] ? t.errorBuffer : "no answer") + ")";
        } else if (rc == CURLE_FILESIZE_EXCEEDED) {
            r.networkError_ = true;
            r.errorText_ = "response larger than " + std::to_string(t.maxBytes) + " bytes";
        } else if (rc != CURLE_OK) {
            r.networkError_ = true;
            r.errorText_ = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(rc);
        } else {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            r.status_ = status;
            if (status >= 400) {
                r.httpError_ = true;
                r.errorText_ = "HTTP " + std::to_string(status);
            }
        }
        if (t.fd >= 0) {
            // A streamed body is complete only once it is on the disk.
            if (!r.networkError_ && !r.httpError_ && ::fsync(t.fd) != 0) {
                r.networkError_ = true;
                r.errorText_ = "cannot write " + r.toFile_ + ": " + std::strerror(errno);
            }
            ::close(t.fd);
            t.fd = -1;
        }
        // A failed request keeps no partial body or file. The file is this transfer's own to
        // delete, since it was opened with O_EXCL.
        if (r.networkError_ || r.httpError_) {
            r.body_.clear();
            if (!r.toFile_.empty()) ::unlink(r.toFile_.c_str());
        }
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        // Erasing the map entry destroys the Transfer and its reference, so this copy keeps the
        // request alive for finishOne.
        auto request = t.request;
        active.erase(it);
        finishOne(request);
    };

    // Ends a request that never reached curl. It deletes no file, because one already at that path
    // was not created by this request.
    auto fail = [&](const std::shared_ptr<HttpRequest>& r, const std::string& why) {
        r->networkError_ = true;
        r->errorText_ = why;
        finishOne(r);
    };

    auto start = [&](const std::shared_ptr<HttpRequest>& request) {
        auto t = std::make_unique<Transfer>();
        t->request = request;
        t->maxBytes = request->maxBytes_;
        if (!request->toFile_.empty()) {
            // O_EXCL makes an existing file an error instead of overwriting it.
            t->fd = ::open(request->toFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (t->fd < 0) {
                fail(request, "cannot create " + request->toFile_ + ": " + std::strerror(errno));
                return;
            }
        }
        t->easy = curl_easy_init();
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, request->url_.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        // Certificate checks are curl's defaults; stated here so nobody "fixes" them off.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A name lookup still running when the transfer is dropped is left behind, not waited for.
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
        // Rounding up keeps a tiny timeout from becoming 0, which curl reads as no limit: 0.0004 s
        // gives 1 ms.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::ceil(request->totalTimeout_ * 1000)));
        // An average below one byte per second for lowSpeedSeconds ends the transfer as a timeout,
        // so a stalled server is dropped before the total limit.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedSeconds);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t->maxBytes));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "LarkenQuest/0.1");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Transfer::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_multi_add_handle(multi, e);
        // Moving the unique_ptr does not move the Transfer, so the pointers given to curl above
        // stay valid.
        active.emplace(e, std::move(t));
    };

    for (;;) {
        bool stopping;
        {
            std::lock_guard lock(mutex_);
            waiting.insert(waiting.end(), queued_.begin(), queued_.end());
            queued_.clear();
            stopping = stop_;
        }

        if (stopping) {
            for (auto it = active.begin(); it != active.end();) {
                auto next = std::next(it);
                // Set so that the closing step reports "cancelled" and not curl's abort text.
                it->second->request->cancel_ = true;
                end(it, CURLE_ABORTED_BY_CALLBACK);
                it = next;
            }
            for (auto& r : waiting)
                fail(r, "cancelled");
            return;
        }

        for (auto it = active.begin(); it != active.end();) {
            // The closing step erases its entry, so the next iterator is taken first; erasing from
            // a map leaves the others valid.
            auto next = std::next(it);
            if (it->second->request->cancel_) end(it, CURLE_ABORTED_BY_CALLBACK);
            it = next;
        }
        for (auto it = waiting.begin(); it != waiting.end();) {
            if ((*it)->cancel_) {
                fail(*it, "cancelled");
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
        // Oldest first, a few at a time: a long catalogue never opens a connection per entry.
        size_t take = 0;
        // With maxParallel 4, two active and five waiting, two start and three stay. A request
        // whose file cannot be created takes no slot, so the next one is tried at once.
        while (take < waiting.size() && int(active.size()) < options_.maxParallel)
            start(waiting[take++]);
        waiting.erase(waiting.begin(), waiting.begin() + long(take));

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = active.find(msg->easy_handle);
            // The result is passed by value because removing the handle inside end makes msg
            // invalid.
            if (it != active.end()) end(it, msg->data.result);
        }
        // Sleeps for at most a second, less when a socket is ready or Wake is called. Stop and
        // cancel flags are looked at only once per pass, so without a wake they can wait that
        // long.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

} // namespace lq
