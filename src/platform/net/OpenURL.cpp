/*
 * Checks links, remembers the accepted ones and passes them to the desktop if settings allow.
 * OpenURL runs every link through IsOpenableURL first, then records it under a mutex, and only
 * then consults url.open, so the record grows even when nothing is opened. The query functions and
 * the reset share that one record and take the same mutex. Log lines get a shortened form of the
 * link, never the raw text.
 */
#include "platform/net/OpenURL.h"

#include "platform/core/Log.h"
#include "platform/net/DesktopOpen.h"
#include "platform/storage/Settings.h"

#include <cctype>
#include <mutex>

namespace lq {
namespace {
struct OpenedState {
    std::mutex mutex;
    std::string last;
    int count = 0;
};
OpenedState& State() {
    static OpenedState s;
    return s;
}

// The query and any user:password@ are dropped from log lines: links may carry account details.
std::string ForLog(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    if (size_t scheme = shown.find("://"); scheme != std::string::npos) {
        size_t at = shown.find('@', scheme + 3);
        if (at != std::string::npos && at < shown.find('/', scheme + 3))
            shown.erase(scheme + 3, at + 1 - scheme - 3);
    }
    std::string out;
    // Control characters, line breaks included, become '?' so that a link cannot split a log line.
    for (char c : shown)
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}
} // namespace

bool IsOpenableURL(const std::string& url) {
    if (url.empty() || url.size() > 2048) return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    size_t rest;
    if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else
        return false;
    // The authority ends at the first of these characters, so an '@' later in the path or query
    // does not cause a refusal.
    size_t hostEnd = url.find_first_of("/?#", rest);
    std::string authority =
        url.substr(rest, hostEnd == std::string::npos ? std::string::npos : hostEnd - rest);
    // user:password@host is never what a game link means; refusing it keeps credentials out.
    if (authority.find('@') != std::string::npos) return false;
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        // A bracketed IPv6 host contains colons itself, so it is cut at the bracket, not at the
        // port's colon: "[::1]:8080" gives "::1".
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
    } else
        host = authority.substr(0, authority.find(':'));
    return !host.empty();
}

bool OpenURL(const std::string& url) {
    if (!IsOpenableURL(url)) {
        Log::Error("Refused to open '" + ForLog(url) + "': only http and https links are opened");
        return false;
    }
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.last = url;
        ++s.count;
    }
    if (Settings::GetBool("url.open", HasDesktopSession())) {
        Log::Info("Opening " + ForLog(url));
        DesktopOpen(url);
    } else {
        Log::Info("Recorded link (not opened, url.open is off): " + ForLog(url));
    }
    return true;
}

std::string LastOpenedURL() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The copy is made before the lock is released, so a concurrent OpenURL cannot change the
    // string midway.
    return s.last;
}

int OpenedURLCount() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.count;
}

void ResetOpenedURLs() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.last.clear();
    s.count = 0;
}

} // namespace lq
