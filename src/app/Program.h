#pragma once

namespace lq {
/// The desktop program: parses the command line, then plays in a window, runs a script headless or
/// runs the autoplay. Returns the process exit status.
int RunProgram(int argc, char** argv);
} // namespace lq
