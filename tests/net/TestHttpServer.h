/*
 * Gives tests a real HTTP peer without leaving the machine. The constructor binds a port chosen by
 * the system and starts one thread, which accepts connections and answers them one after another
 * from the route table. Tests add routes and build URLs from their own thread while it runs, so
 * the table is guarded by a mutex and the counters and stop flag are atomic. The port is fixed
 * before the thread starts and needs no lock.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the network and remote-configuration tests. It answers
// from a route table, closes every connection after one answer, serves a bounded number of
// connections, and stops by itself when destroyed.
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

namespace lqtest {

class TestHttpServer {
  public:
    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };

    // The order matters: the socket must be bound before getsockname can report the port, and the
    // thread starts last because it uses the listening socket at once.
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

    // The socket is closed only after the join, since the thread may still be polling it. An idle
    // thread notices stop_ within one 50 ms poll.
    ~TestHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    // May be called while the server runs; a second call for the same path replaces the first
    // answer.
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
        // Only accepted connections count towards the limit. A poll timeout or failed accept just
        // loops back to check stop_ again.
        for (int served = 0; !stop_ && served < kMaxConnections;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            ++served;
            Answer(client);
            ::close(client);
        }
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
        // Counted before the route lookup, so requests answered with 404 are included.
        ++requests_;
        std::string path;
        // Takes the text between the first two spaces. In "GET /a.bin HTTP/1.1" they are at 3 and
        // 10, so 6 characters from position 4 give "/a.bin". A query string would be part of the
        // key.
        if (auto sp = request.find(' '); sp != std::string::npos)
            path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        Response r{404, "not found", "text/plain"};
        {
            // The answer is copied under the lock, so a slow send does not block Route.
            std::lock_guard lock(mutex_);
            if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
        }
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.contentType +
                           "\r\nContent-Length: " + std::to_string(r.body.size()) +
                           "\r\nConnection: close\r\n\r\n";
        std::string out = head + r.body;
        for (size_t sent = 0; sent < out.size();) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up early into an error return; otherwise SIGPIPE could end the test
            // program.
            ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::thread thread_;
};

} // namespace lqtest
