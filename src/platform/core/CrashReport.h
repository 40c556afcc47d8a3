#pragma once
#include <string>

namespace lq {

/// A short report when the program dies of a fatal signal: which signal and where (a backtrace),
/// written to a file in the state folder, and one line on stderr saying where it is. The report is
/// written with async-signal-safe calls only; the signal then takes its default course (a core
/// dump where the system keeps one).
class CrashReport {
  public:
    /// Installs the handlers; `file` is the report's path (created only on a crash).
    static void Install(const std::string& file, const std::string& version);
    static void Uninstall();
};

} // namespace lq
