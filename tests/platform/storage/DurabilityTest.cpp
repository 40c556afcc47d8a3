#include "platform/storage/KeyValueStore.h"
#include "platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lq {
namespace {

// Child: keeps writing numbered values and reports each number once all its writes have returned.
[[noreturn]] void WriteUntilKilled(const std::string& path, int reportFd) {
    KeyValueStore store;
    if (!store.Open(path)) _exit(3);
    const std::string payload(1500, 'p'); // several log pages per round, so checkpoints happen too
    for (int i = store.GetInt("n", -1) + 1;; ++i) {
        const std::string k = "k" + std::to_string(i);
        if (!store.SetInt(k, i) || !store.SetString("s" + k, payload + k) || !store.SetInt("n", i)) _exit(4);
        if (i % 16 == 0) store.Save();
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(5);
    }
}

TEST(KeyValueStoreDurability, NoCommittedWriteIsLostWhenTheProcessIsKilled) {
    test::TempDir dir;
    const std::string path = dir / "prefs.db";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> lifeMs(5, 50);

    std::set<int> committed;
    int lastCommitted = -1;
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(path, fds[1]);
        }
        close(fds[1]);
        // The kill lands at a random moment after the writer's first commit of this run, however slow
        // a loaded machine makes its start.
        int first;
        if (read(fds[0], &first, sizeof first) == sizeof first) {
            committed.insert(first);
            lastCommitted = first;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(lifeMs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, exit code " << WEXITSTATUS(status);

        int i;
        while (read(fds[0], &i, sizeof i) == sizeof i) {
            committed.insert(i);
            lastCommitted = i;
        }
        close(fds[0]);

        test::ErrorCapture errors;
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_TRUE(errors.lines().empty()) << errors.lines().front();
        // The round after the last report may have committed too; nothing before it may be missing.
        int n = store.GetInt("n", -1);
        EXPECT_GE(n, lastCommitted);
        EXPECT_LE(n, lastCommitted + 1);
        for (int c : committed) {
            const std::string k = "k" + std::to_string(c);
            ASSERT_EQ(store.GetInt(k, -1), c) << k;
            ASSERT_EQ(store.GetString("s" + k).size(), 1500 + k.size()) << k;
        }
        // A round committed but killed before its report is where the next writer carries on.
        lastCommitted = std::max(lastCommitted, n);
    }
    EXPECT_GT(committed.size(), 30u) << "the writers hardly wrote anything; the test proves little";
}

} // namespace
} // namespace lq
