/*
 * Turns JSON files dropped into a folder into messages and hands them to registered handlers. A
 * timer thread only decides when to scan; the scan, the file moves and the handler calls run on
 * one worker thread. The registration token takes the same route: adding a handler or subscribing
 * to a topic asks for it, and the worker delivers it. mutex_ guards the shared state and is
 * released before handlers run, while deliveryMutex_ is held for the length of a delivery.
 */
#include "platform/services/Messaging.h"

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace lq {
namespace {
// 1,048,576 bytes. It is applied to the file size before reading and again as the parser's own
// limit.
constexpr std::uintmax_t kMaxMessageBytes = 1u << 20;

std::string NewToken() {
    std::random_device rd;
    std::mt19937_64 gen((std::uint64_t(rd()) << 32) ^ rd());
    std::ostringstream out;
    out << std::hex;
    // Two 64-bit draws in hex give at most 32 digits. Leading zeros are not padded, so the length
    // varies.
    for (int i = 0; i < 2; ++i)
        out << gen();
    return out.str();
}

bool ValidTopic(const std::string& topic) {
    if (topic.empty() || topic.size() > 900) return false;
    return std::all_of(topic.begin(), topic.end(), [](char c) {
        // isalnum is undefined for negative values, which a plain char holds for non-ASCII bytes
        // on many platforms, hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~' ||
               c == '%';
    });
}

// Parses one inbox file; on failure returns nullopt and says why.
std::optional<Message> ParseMessage(const std::string& text, std::string& why) {
    nlohmann::json doc;
    JsonLimits limits;
    limits.maxBytes = kMaxMessageBytes;
    if (!ParseBoundedJson(text, doc, why, limits)) return std::nullopt;
    if (!doc.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    Message m;
    // A missing or null member counts as success and leaves `out` untouched. Only a value of
    // another type fails, and it fills `why` for the log.
    auto text_of = [&](const nlohmann::json& obj, const char* key, std::string& out) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return true;
        if (!it->is_string()) {
            why = std::string("\"") + key + "\" is not text";
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    if (!text_of(doc, "from", m.from) || !text_of(doc, "link", m.link)) return std::nullopt;
    if (auto it = doc.find("notification"); it != doc.end() && !it->is_null()) {
        if (!it->is_object()) {
            why = "\"notification\" is not an object";
            return std::nullopt;
        }
        // An empty object still yields a notification, with empty title and body; only a missing
        // or null one leaves the optional unset.
        MessageNotification n;
        if (!text_of(*it, "title", n.title) || !text_of(*it, "body", n.body)) return std::nullopt;
        m.notification = n;
    }
    if (auto it = doc.find("data"); it != doc.end() && !it->is_null()) {
        if (!it->is_object()) {
            why = "\"data\" is not an object";
            return std::nullopt;
        }
        // Text is stored without quotes and anything else as its JSON form, so "5" and 5 both
        // become 5, and null becomes the text null.
        for (auto& [k, v] : it->items())
            m.data[k] = v.is_string() ? v.get<std::string>() : v.dump();
    }
    return m;
}

// Moves `file` into `dir` without replacing a file of the same name already there; returns where it
// went (empty when it could not be moved).
fs::path MoveInto(const fs::path& file, const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path target = dir / file.filename();
    // Each candidate is built from the original name: a.json, then a-1.json, then a-2.json. The
    // check comes first because a rename may replace an existing file.
    for (int n = 1; fs::exists(target, ec); ++n)
        target = dir / (file.stem().string() + "-" + std::to_string(n) + file.extension().string());
    // An earlier failure to create `dir` is not reported separately; it surfaces here as a failed
    // rename.
    fs::rename(file, target, ec);
    if (ec) {
        Log::Error("Messaging: cannot move " + file.string() + " to " + dir.string() + ": " + ec.message());
        return {};
    }
    return target;
}
} // namespace

Messaging::Messaging() {
    // The floor of 0.05 s keeps a zero or negative setting from making the poller spin. It is set
    // before the thread that reads it starts.
    pollSeconds_ = std::max(0.05f, Settings::GetFloat("messaging.poll", 1.0f));
    poller_ = std::thread([this] { PollerLoop(); });
}

Messaging::~Messaging() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // The order matters: the poller is joined first so that it can post no more work, then the
    // worker finishes what is queued while the members it uses still exist.
    wake_.notify_all();
    if (poller_.joinable()) poller_.join();
    worker_.WaitIdle();
}

void Messaging::PollerLoop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // The wait releases mutex_ and ends after one period or as soon as stop_ is set; a
        // spurious wake-up just continues it.
        wake_.wait_for(lock, std::chrono::duration<double>(pollSeconds_), [this] { return stop_; });
        if (stop_) break;
        // With no handler the files stay where they are. pollQueued_ keeps slow deliveries from
        // piling up one queued scan per period.
        if (!inbox_.empty() && !messageHandlers_.empty() && !pollQueued_) {
            pollQueued_ = true;
            worker_.Post([this] { Poll(); });
        }
    }
}

void Messaging::SetInboxDir(const std::string& dir) {
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        // The path is stored even when the folder cannot be created, so later scans log that they
        // cannot read it.
        if (ec) Log::Error("Messaging: cannot create inbox " + dir + ": " + ec.message());
    }
    std::lock_guard lock(mutex_);
    inbox_ = dir;
}

void Messaging::SetTokenRegistrationOnInitEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    tokenOnInit_ = enabled;
    // Catches up for handlers that were added while this was off. Switching it off keeps a token
    // that already exists.
    if (enabled && (!messageHandlers_.empty() || !tokenHandlers_.empty())) EnsureToken();
}

bool Messaging::TokenRegistrationOnInitEnabled() const {
    std::lock_guard lock(mutex_);
    return tokenOnInit_;
}

// Called with mutex_ held.
void Messaging::EnsureToken() {
    if (token_.empty()) token_ = NewToken();
    // Posted rather than called: DeliverToken locks mutex_, which the caller already holds and
    // which is not recursive.
    worker_.Post([this] { DeliverToken(); });
}

void Messaging::DeliverToken() {
    std::vector<TokenHandler> run;
    std::string token;
    {
        std::lock_guard lock(mutex_);
        // Does nothing until there is both a token and a handler, so extra posts are harmless. The
        // flag is set under the same lock, so the token goes out once.
        if (token_.empty() || tokenDelivered_ || tokenHandlers_.empty()) return;
        tokenDelivered_ = true;
        token = token_;
        for (auto& [id, h] : tokenHandlers_)
            run.push_back(h);
    }
    std::lock_guard delivering(deliveryMutex_);
    for (auto& h : run)
        h(token);
}

int Messaging::AddMessageReceived(MessageHandler handler) {
    std::lock_guard lock(mutex_);
    // Message and token handlers draw from one counter, so an id is unique across both maps.
    int id = nextId_++;
    messageHandlers_[id] = std::move(handler);
    if (tokenOnInit_) EnsureToken();
    if (!inbox_.empty() && !pollQueued_) {
        // Messages that waited for a listener are handed over without waiting a poll period.
        pollQueued_ = true;
        worker_.Post([this] { Poll(); });
    }
    return id;
}

void Messaging::RemoveMessageReceived(int id) {
    {
        std::lock_guard lock(mutex_);
        messageHandlers_.erase(id);
    }
    // Waits for a delivery in progress. A handler that removes one runs on the worker, which
    // already holds this mutex and would deadlock. Other callers must not hold a lock that a
    // running handler needs.
    if (!worker_.IsCurrent()) std::lock_guard wait(deliveryMutex_);
}

int Messaging::AddTokenReceived(TokenHandler handler) {
    std::lock_guard lock(mutex_);
    int id = nextId_++;
    tokenHandlers_[id] = std::move(handler);
    // With registration on init off, a token made by an earlier subscription is still waiting for
    // a handler.
    if (tokenOnInit_ || !token_.empty()) EnsureToken();
    return id;
}

void Messaging::RemoveTokenReceived(int id) {
    {
        std::lock_guard lock(mutex_);
        tokenHandlers_.erase(id);
    }
    if (!worker_.IsCurrent()) std::lock_guard wait(deliveryMutex_);
}

Task Messaging::SubscribeAsync(const std::string& topic) {
    Task task;
    if (!ValidTopic(topic)) {
        // A bad name is reported through the worker too, so the caller sees the same asynchronous
        // behaviour as for a good one.
        worker_.Post([task, topic]() mutable {
            task.Fault(TaskError{"invalid topic name '" + topic + "'", "InvalidTopicName"});
        });
        return task;
    }
    {
        std::lock_guard lock(mutex_);
        EnsureToken(); // a subscription needs a registration token
    }
    worker_.Post([this, task, topic]() mutable {
        {
            std::lock_guard lock(mutex_);
            topics_.insert(topic);
        }
        Log::Info("Messaging: subscribed to topic " + topic);
        task.Complete();
    });
    return task;
}

Task Messaging::RequestPermissionAsync() {
    Task task;
    std::string answer = Settings::GetString("messaging.permission", "granted");
    worker_.Post([task, answer]() mutable {
        // Only the exact text "denied" faults; any other value completes the task.
        if (answer == "denied")
            task.Fault(TaskError{"notification permission denied", "PermissionDenied"});
        else
            task.Complete();
    });
    return task;
}

std::set<std::string> Messaging::Topics() const {
    std::lock_guard lock(mutex_);
    return topics_;
}

void Messaging::PollNow() {
    {
        std::lock_guard lock(mutex_);
        pollQueued_ = true;
    }
    worker_.Post([this] { Poll(); });
    worker_.WaitIdle();
}

void Messaging::Poll() {
    std::string inbox;
    {
        std::lock_guard lock(mutex_);
        // Cleared before the scan, so a file that arrives while this one is busy can be picked up
        // by another queued scan.
        pollQueued_ = false;
        inbox = inbox_;
        if (inbox.empty() || messageHandlers_.empty()) return;
    }
    std::error_code ec;
    std::vector<fs::path> files;
    // The list is gathered before anything is moved, since changing a folder during iteration
    // gives unspecified results. Subfolders are not entered, and a.json.tmp is skipped.
    for (fs::directory_iterator it(inbox, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        Log::Error("Messaging: cannot read inbox " + inbox + ": " + ec.message());
        return;
    }
    // Names compare as text: 10.json comes before 2.json, so numbers need leading zeros.
    std::sort(files.begin(), files.end()); // oldest-named first, so a numbered drop arrives in order
    // A message is moved to reading/ before it is read: one that ever took the program down stays
    // there, and is moved to failed/ at the next start instead of being read again.
    const fs::path reading = fs::path(inbox) / "reading";
    for (fs::directory_iterator it(reading, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        Log::Error("Messaging: " + it->path().string() +
                   " was being read when the program stopped; moved to failed/");
        MoveInto(it->path(), fs::path(inbox) / "failed");
    }
    // A missing reading/ folder only means there are no leftovers, so its error is dropped.
    ec.clear();
    for (auto& original : files) {
        std::string why;
        std::optional<Message> message;
        std::uintmax_t size = fs::file_size(original, ec);
        if (ec) continue; // vanished since the listing
        // Kept because MoveInto may add a suffix; the message id stays the name the file was
        // dropped under.
        std::string name = original.filename().string();
        fs::path file = MoveInto(original, reading);
        if (file.empty()) continue;
        // Checked before reading, so an oversized file is never loaded into memory.
        if (size > kMaxMessageBytes) {
            why = "larger than " + std::to_string(kMaxMessageBytes) + " bytes";
        } else {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            message = ParseMessage(text.str(), why);
        }
        if (!message) {
            Log::Error("Messaging: " + (fs::path(inbox) / name).string() + " is not a valid message (" + why +
                       "); moved to failed/");
            MoveInto(file, fs::path(inbox) / "failed");
            continue;
        }
        message->messageId = name;
        // Moved before delivery, so a message is never handed over twice.
        if (MoveInto(file, fs::path(inbox) / "done").empty()) continue;
        // Copied anew for each message, so a handler removed during one message is not called for
        // the next. Calling without mutex_ lets handlers add, remove or subscribe.
        std::vector<MessageHandler> run;
        {
            std::lock_guard lock(mutex_);
            for (auto& [id, h] : messageHandlers_)
                run.push_back(h);
        }
        std::lock_guard delivering(deliveryMutex_);
        for (auto& h : run)
            h(*message);
    }
}

} // namespace lq
