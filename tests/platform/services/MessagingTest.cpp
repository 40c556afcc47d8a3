/*
 * Checks a message service that takes JSON files from an inbox directory and hands them to
 * listeners on its own thread, along with its token, topic and permission calls. A test writes
 * files into a temporary inbox, points a Messaging object at it and calls PollNow. It then looks
 * at what the listener stored, which errors were logged, and where the files went: done for
 * delivered ones, failed for refused ones. Listeners and the log sink write from other threads, so
 * the fixture guards its lists with one mutex.
 */
#include "platform/services/TempDir.h"

#include "platform/core/Log.h"
#include "platform/services/Messaging.h"
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using lq::Messaging;
using lqtest::TempDir;

// Upper bound for waiting on a task; a working task finishes well before it.
constexpr double kWait = 10;

class MessagingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lq::Settings::Clear();
        lq::Settings::Set("messaging.poll", "3600"); // tests scan with PollNow
        inbox = dir.Path() / "inbox";
    }
    void TearDown() override {
        // sink stays 0 unless CaptureErrors ran. The sink writes into this fixture, so it has to
        // be removed before the fixture goes away.
        if (sink) lq::Log::RemoveSink(sink);
        lq::Settings::Clear();
    }

    // Error lines logged from now on (from any thread).
    void CaptureErrors() {
        sink = lq::Log::AddSink([this](lq::Log::Level level, std::string_view line) {
            std::lock_guard lock(mutex);
            if (level == lq::Log::Level::Error) errors.push_back(std::string(line));
        });
    }
    std::vector<std::string> Errors() {
        std::lock_guard lock(mutex);
        return errors;
    }

    struct Got {
        lq::Message message;
        std::thread::id thread;
    };
    int Listen(Messaging& m) {
        // The handler writes into the fixture. Each test keeps its Messaging as a local object, so
        // it is destroyed before the members used here.
        return m.AddMessageReceived([this](const lq::Message& msg) {
            std::lock_guard lock(mutex);
            got.push_back({msg, std::this_thread::get_id()});
        });
    }
    std::vector<Got> Received() {
        std::lock_guard lock(mutex);
        return got;
    }

    TempDir dir;
    fs::path inbox;
    std::mutex mutex;
    std::vector<Got> got;
    int sink = 0;
    std::vector<std::string> errors;
};

TEST_F(MessagingTest, InboxFilesAreDeliveredInNameOrderOnTheMessagingThreadAndMovedToDone) {
    TempDir::Write(inbox / "001.json", R"({"from": "/topics/news", "notification": {"title": "New levels",
        "body": "Ten more"}, "link": "https://example.org/levels", "data": {"level": "81", "count": 10}})");
    TempDir::Write(inbox / "002.json", R"({"data": {}})");
    TempDir::Write(inbox / "notes.txt", "not a message");
    Messaging m;
    m.SetInboxDir(inbox.string());
    Listen(m);
    m.PollNow();

    auto r = Received();
    ASSERT_EQ(r.size(), 2u);
    const lq::Message& a = r[0].message;
    // The JSON carries no id, so the file name serves as one.
    EXPECT_EQ(a.messageId, "001.json");
    EXPECT_EQ(a.from, "/topics/news");
    ASSERT_TRUE(a.notification.has_value());
    EXPECT_EQ(a.notification->title, "New levels");
    EXPECT_EQ(a.notification->body, "Ten more");
    EXPECT_EQ(a.link, "https://example.org/levels");
    // The number 10 arrives as the text "10", because data values are all strings.
    EXPECT_EQ(a.data, (std::map<std::string, std::string>{{"count", "10"}, {"level", "81"}}));
    const lq::Message& b = r[1].message;
    EXPECT_FALSE(b.notification.has_value());
    EXPECT_TRUE(b.from.empty());
    EXPECT_TRUE(b.data.empty());
    for (auto& g : r)
        EXPECT_NE(g.thread, std::this_thread::get_id());

    EXPECT_TRUE(fs::exists(inbox / "done" / "001.json"));
    EXPECT_TRUE(fs::exists(inbox / "done" / "002.json"));
    EXPECT_FALSE(fs::exists(inbox / "001.json"));
    EXPECT_TRUE(fs::exists(inbox / "notes.txt")) << "only .json files are messages";

    // The files now lie in done, so a second scan finds nothing to deliver.
    m.PollNow();
    EXPECT_EQ(Received().size(), 2u) << "a message is delivered once";
}

TEST_F(MessagingTest, BrokenMessagesAreSetAsideWithAnErrorAndNothingIsLost) {
    CaptureErrors();
    // The last one is nested too deep to print back: it must be refused, not crash the reader.
    const std::string broken[] = {
        "{\"from\": ",
        "[1]",
        R"({"from": 5})",
        R"({"notification": "hi"})",
        R"({"data": [1, 2]})",
        R"({"data": {"x": )" + std::string(100000, '[') + std::string(100000, ']') + "}}"};
    // Taken from the array, so a new broken sample is counted in every check below.
    constexpr int kBroken = int(std::size(broken));
    // The names bad0 to bad5 sort before good.json, so the good message is reached only if the
    // scan carries on after every broken one.
    for (int i = 0; i < kBroken; ++i)
        TempDir::Write(inbox / ("bad" + std::to_string(i) + ".json"), broken[i]);
    TempDir::Write(inbox / "good.json", R"({"notification": {"title": "t"}})");
    // A message of the same name delivered earlier must not be overwritten in done/.
    TempDir::Write(inbox / "done" / "good.json", "earlier");
    Messaging m;
    m.SetInboxDir(inbox.string());
    Listen(m);
    m.PollNow();

    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].message.notification->title, "t");
    for (int i = 0; i < kBroken; ++i) {
        std::string name = "bad" + std::to_string(i) + ".json";
        // A refused file is kept byte for byte, so its content can still be looked at.
        EXPECT_EQ(TempDir::Read(inbox / "failed" / name), broken[i]);
    }
    auto errs = Errors();
    ASSERT_EQ(errs.size(), size_t(kBroken));
    // Messages are read in name order, so the last error belongs to the deeply nested file. The
    // path in it shows where the reading gave up.
    EXPECT_NE(errs.back().find("nested deeper than 64 levels at /data/x/0/0"), std::string::npos)
        << errs.back();
    for (auto& e : errs)
        EXPECT_NE(e.find("inbox/bad"), std::string::npos) << "names the file: " << e;
    // The earlier file keeps its content, and the new one gets a numbered name beside it.
    EXPECT_EQ(TempDir::Read(inbox / "done" / "good.json"), "earlier");
    EXPECT_TRUE(fs::exists(inbox / "done" / "good-1.json"));
}

// A message that was being read when the program went down is never read again: at the next start it
// is set aside with a line, and the rest of the inbox is delivered.
TEST_F(MessagingTest, AMessageThatStoppedTheProgramIsSetAsideAtTheNextStart) {
    // A file lying in reading stands for a message whose handling was cut short by the end of the
    // program.
    TempDir::Write(inbox / "reading" / "fatal.json", R"({"from": "x"})");
    TempDir::Write(inbox / "next.json", R"({"from": "y"})");
    CaptureErrors();
    Messaging m;
    m.SetInboxDir(inbox.string());
    Listen(m);
    m.PollNow();
    // Only the waiting message arrives; the interrupted one is not delivered a second time.
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0].message.from, "y");
    EXPECT_TRUE(fs::exists(inbox / "failed" / "fatal.json"));
    EXPECT_FALSE(fs::exists(inbox / "reading" / "fatal.json"));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("fatal.json was being read when the program stopped"), std::string::npos);
}

TEST_F(MessagingTest, MessagesWaitInTheInboxUntilSomeoneListens) {
    TempDir::Write(inbox / "m.json", R"({"from": "x"})");
    Messaging m;
    m.SetInboxDir(inbox.string());
    // Nobody listens yet, so this scan must leave the file where it is rather than use the message
    // up.
    m.PollNow();
    EXPECT_TRUE(fs::exists(inbox / "m.json"));
    int id = Listen(m);
    m.PollNow();
    EXPECT_EQ(Received().size(), 1u);

    m.RemoveMessageReceived(id);
    // Written after the only listener was removed, so it waits just as the first message did.
    TempDir::Write(inbox / "n.json", R"({"from": "y"})");
    m.PollNow();
    EXPECT_EQ(Received().size(), 1u);
    EXPECT_TRUE(fs::exists(inbox / "n.json"));
}

TEST_F(MessagingTest, TokenArrivesOnceAndOnlyWhenRegistrationAllowsIt) {
    // With registration on init the token comes by the first poll; without it, only the
    // subscription brings it. Both runs must end with exactly one token.
    for (bool onInit : {true, false}) {
        SCOPED_TRACE(onInit);
        Messaging m;
        m.SetTokenRegistrationOnInitEnabled(onInit);
        std::vector<std::string> tokens;
        std::mutex tm;
        m.AddTokenReceived([&](const std::string& t) {
            std::lock_guard lock(tm);
            tokens.push_back(t);
        });
        Listen(m);
        m.PollNow(); // also waits for what the messaging thread had queued
        {
            std::lock_guard lock(tm);
            EXPECT_EQ(tokens.size(), onInit ? 1u : 0u);
        }
        ASSERT_TRUE(m.SubscribeAsync("com.kestrow.larkenquest3").Wait(kWait));
        m.PollNow();
        std::lock_guard lock(tm);
        ASSERT_EQ(tokens.size(), 1u) << "a subscription needs a token; it is delivered once";
        EXPECT_GE(tokens[0].size(), 16u);
    }
}

TEST_F(MessagingTest, SubscriptionAndPermissionTasksReportServiceErrors) {
    Messaging m;
    lq::Task ok = m.SubscribeAsync("com.kestrow.larkenquest3");
    ASSERT_TRUE(ok.Wait(kWait));
    // Wait returns true for a faulted task too, as the refused names below show, so success needs
    // its own check.
    EXPECT_TRUE(ok.IsCompleted());
    EXPECT_EQ(m.Topics(), (std::set<std::string>{"com.kestrow.larkenquest3"}));

    // Covers an empty name, a space, a slash and a letter outside ASCII.
    for (const char* bad : {"", "two words", "bad/topic", "émoji"}) {
        lq::Task t = m.SubscribeAsync(bad);
        ASSERT_TRUE(t.Wait(kWait));
        ASSERT_TRUE(t.IsFaulted()) << bad;
        EXPECT_EQ(t.Errors().at(0).code, "InvalidTopicName");
    }
    // A refused name must not end up among the topics.
    EXPECT_EQ(m.Topics().size(), 1u);

    lq::Task granted = m.RequestPermissionAsync();
    ASSERT_TRUE(granted.Wait(kWait));
    EXPECT_TRUE(granted.IsCompleted());
    // Changed while the Messaging object already exists, so the permission has to be looked up on
    // each request.
    lq::Settings::Set("messaging.permission", "denied");
    lq::Task denied = m.RequestPermissionAsync();
    ASSERT_TRUE(denied.Wait(kWait));
    EXPECT_TRUE(denied.IsFaulted());
    EXPECT_EQ(denied.Errors().at(0).code, "PermissionDenied");
}

} // namespace
