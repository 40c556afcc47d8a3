/*
 * Starts xdg-open as a separate process with its standard streams on /dev/null, then leaves a
 * detached thread to collect its exit. Success means only that the child was started, since its
 * exit status is dropped.
 */
#include "platform/net/DesktopOpen.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace lq {

bool HasDesktopSession() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no session.
    return (x && *x) || (w && *w);
}

bool DesktopOpen(const std::string& target) {
    if (target.empty() || target[0] == '-') {
        Log::Error("Desktop open refused an empty or option-like target");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, so the message below is
    // built from rc.
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Error(std::string("Could not start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // Reap the child so it never lingers as a zombie; xdg-open returns quickly.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child has ended, so EINTR tries again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace lq
