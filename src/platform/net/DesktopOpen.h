#pragma once
#include <string>

namespace lq {

/// Hands a URL or file path to the desktop (xdg-open), started with an argument vector, never
/// through a shell; the child's output is discarded and it is reaped in the background. The caller
/// validates `target`; a target starting with '-' is refused so it cannot read as an option.
/// Returns whether the program could be started. In the browser (DesktopOpenWeb.cpp) web addresses
/// open in a new tab, other schemes are refused, and a file is shared through the Web Share API or
/// downloaded.
bool DesktopOpen(const std::string& target);

/// True when a graphical session is there to open things in (DISPLAY or WAYLAND_DISPLAY set).
bool HasDesktopSession();

} // namespace lq
