#pragma once

namespace lq {

/// The game screen: the letterboxed 9:16 viewport of the window, in pixels. Without a window the
/// size set by SetSize (default 540 × 960) is used, so headless code sees a phone-like screen.
class Screen {
  public:
    static int width();
    static int height();
    static bool fullScreen();
    /// Asks the window to go full screen or back (no-op without a window).
    static void SetFullScreen(bool on);
    /// Size reported while no window is open.
    static void SetSize(int width, int height);
};

} // namespace lq
