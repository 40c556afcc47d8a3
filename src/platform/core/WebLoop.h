#pragma once
#include <functional>

namespace lq {

/// The browser's frame loop: `frame` runs once per animation frame with the seconds since the last
/// one (clamped like the desktop loop: a stall never fast-forwards the game) and never blocks.
/// While the tab is hidden the loop and the sound stop, and the game is told it lost the focus, as a
/// desktop window would; showing the tab again goes on where it was. After the first frame the page
/// is told the game is drawn (it hides its loading bar). Returns at once; the loop owns `frame`.
void RunWebLoop(std::function<void(float)> frame);

/// Prints a line into the page's log element (and the console); from any thread.
void WebLog(const char* line);

} // namespace lq
