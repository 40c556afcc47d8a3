/*
 * Catches fatal signals, writes a backtrace report to a file and a line to stderr, then lets the
 * signal end the process. Install copies the path and version into fixed buffers before it
 * registers the handler, so the handler needs no string objects of its own.
 */
#include "platform/core/CrashReport.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace lq {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
// Filled before any handler can run; the handler only reads them.
char g_path[4096];
char g_version[64];
volatile sig_atomic_t g_inHandler = 0;

void Put(int fd, const char* s) {
    if (s) (void)!write(fd, s, std::strlen(s));
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGABRT:
        return "SIGABRT (aborted)";
    case SIGFPE:
        return "SIGFPE (arithmetic fault)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    default:
        return "a fatal signal";
    }
}

void OnFatalSignal(int sig) {
    // A different fatal signal raised while the report is being written enters here again; the
    // flag makes it skip the report and go straight to the default action.
    if (!g_inHandler) {
        g_inHandler = 1;
        int fd = open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            Put(fd, "Larken Quest ");
            Put(fd, g_version);
            Put(fd, " stopped on ");
            Put(fd, SignalName(sig));
            Put(fd, "\nBacktrace (innermost first):\n");
            void* frames[64];
            int n = backtrace(frames, 64);
            // Writes straight to the descriptor, whereas backtrace_symbols would call malloc,
            // whose heap may be what broke.
            backtrace_symbols_fd(frames, n, fd);
            close(fd);
        }
        Put(STDERR_FILENO, "larkenquest: the game stopped on ");
        Put(STDERR_FILENO, SignalName(sig));
        if (fd >= 0) {
            Put(STDERR_FILENO, "; a crash report is in ");
            Put(STDERR_FILENO, g_path);
        }
        Put(STDERR_FILENO, "\n");
    }
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending and ends the
    // process once the handler returns.
    raise(sig);
}

} // namespace

void CrashReport::Install(const std::string& file, const std::string& version) {
    // The buffers start zeroed and their last byte is never written, so a path over 4095
    // characters is cut but still null-terminated.
    std::strncpy(g_path, file.c_str(), sizeof g_path - 1);
    std::strncpy(g_version, version.c_str(), sizeof g_version - 1);
    // The first backtrace() loads the unwinder, which is not safe inside a handler.
    void* warm[1];
    backtrace(warm, 1);
    for (int sig : kSignals) {
        struct sigaction sa {};
        sa.sa_handler = OnFatalSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
}

void CrashReport::Uninstall() {
    for (int sig : kSignals)
        signal(sig, SIG_DFL);
}

} // namespace lq
