#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a port the system picks) for the network, remote
// configuration and cross-promotion tests. It answers from a route table, closes every connection
// after one answer, serves a bounded number of connections, each on its own thread, and stops by
// itself when destroyed. Routes can also misbehave as hostile or broken servers do: reset the
// connection, trickle, hang, send an endless body or redirect.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lqtest {

class TestHttpServer {
  public:
    enum class Behaviour {
        Answer,  ///< the status, headers and body at once
        Reset,   ///< reads the request, then resets the connection without a word
        Trickle, ///< sends the headers, then two bytes of the body a second
        Hang,    ///< reads the request and never answers
        Endless, ///< announces `endlessBytes` and sends zeros until the client gives up
    };
    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string location; ///< sent as a Location header (for 3xx answers)
        Behaviour behaviour = Behaviour::Answer;
        unsigned long long endlessBytes = 1ull << 30;

        Response(int status = 200, std::string body = {}, std::string contentType = "application/json")
            : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
        static Response Redirect(std::string to, int status = 302) {
            Response r(status, "", "text/plain");
            r.location = std::move(to);
            return r;
        }
        static Response Misbehave(Behaviour behaviour, std::string body = {}) {
            Response r(200, std::move(body), "application/octet-stream");
            r.behaviour = behaviour;
            return r;
        }
        static Response Endless(unsigned long long bytes) {
            Response r = Misbehave(Behaviour::Endless);
            r.endlessBytes = bytes;
            return r;
        }
    };

    TestHttpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0; // ephemeral
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~TestHttpServer() {
        stop_ = true;
        thread_.join();
        for (auto& t : handlers_)
            t.join();
        ::close(fd_);
    }

    void Route(const std::string& path, Response response) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(response);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests() const { return requests_; }

    /// An address on which nothing listens: a port bound and released again.
    static std::string RefusedUrl() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        int port = ntohs(addr.sin_port);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(port) + "/config.json";
    }

  private:
    void Serve() {
        constexpr int kMaxConnections = 500;
        for (int served = 0; !stop_ && served < kMaxConnections;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            ++served;
            handlers_.emplace_back([this, client] {
                Answer(client);
                ::close(client);
            });
        }
    }

    bool SendAll(int client, const std::string& out) {
        for (size_t sent = 0; sent < out.size();) {
            ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }

    // Waits up to `ms`, returning early once the server stops.
    bool Pause(int ms) {
        for (int waited = 0; waited < ms && !stop_; waited += 10)
            ::usleep(10000);
        return !stop_;
    }

    void Answer(int client) {
        std::string request;
        char buf[2048];
        // Bounded read: a request line and headers, at most 16 KiB, at most 2 s.
        for (int i = 0; i < 40 && request.find("\r\n\r\n") == std::string::npos && request.size() < 16384;
             ++i) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, size_t(n));
        }
        ++requests_;
        std::string path;
        if (auto sp = request.find(' '); sp != std::string::npos)
            path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        Response r{404, "not found", "text/plain"};
        {
            std::lock_guard lock(mutex_);
            if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
        }
        std::string length =
            std::to_string(r.behaviour == Behaviour::Endless ? r.endlessBytes : r.body.size());
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.contentType +
                           "\r\nContent-Length: " + length + "\r\nConnection: close\r\n" +
                           (r.location.empty() ? "" : "Location: " + r.location + "\r\n") + "\r\n";
        switch (r.behaviour) {
        case Behaviour::Answer:
            SendAll(client, head + r.body);
            break;
        case Behaviour::Reset: {
            linger hard{1, 0}; // closing with a zero linger sends RST
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            break;
        }
        case Behaviour::Trickle:
            // Two bytes of the body a second; once it runs out, silence.
            if (!SendAll(client, head)) break;
            for (size_t i = 0; i < r.body.size() && SendAll(client, r.body.substr(i, 2)) && Pause(1000);
                 i += 2) {
            }
            while (Pause(50)) {
            }
            break;
        case Behaviour::Hang:
            while (Pause(50)) {
            }
            break;
        case Behaviour::Endless: {
            if (!SendAll(client, head)) break;
            const std::string chunk(1 << 16, '\0');
            for (unsigned long long sent = 0; sent < r.endlessBytes && !stop_; sent += chunk.size())
                if (!SendAll(client, chunk)) break;
            break;
        }
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::thread thread_;
    std::vector<std::thread> handlers_; // touched by the accepting thread only, joined at the end
};

} // namespace lqtest
