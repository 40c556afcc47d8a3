#pragma once
#include <string>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

union SDL_Event;

namespace lq {

class Window;

/// Turns SDL mouse and finger events of a window into Input: the left button or the first finger is
/// the primary pointer; positions are mapped into the letterboxed game viewport. Losing the window's
/// focus lets go of whatever was held (no drag stays stuck after switching away). Listens to the
/// window's events for its lifetime. Main thread only.
class SdlInputSource {
  public:
    explicit SdlInputSource(Window& window);
    ~SdlInputSource();
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    /// Feeds one SDL event (the window's pump does this; drivers and tests may too).
    void HandleEvent(const SDL_Event& e);
    /// The game's key for an SDL key name ("Escape", "AC Back", "F11", "Return", "Left Alt"…);
    /// KeyCode::None for a key the game does not use or a name SDL does not know.
    static KeyCode KeyFromName(const std::string& name);

  private:
    Vector2 FingerToScreen(float nx, float ny) const;
    Window& window_;
    int listener_ = 0;
    int fingers_ = 0;
    long long primaryFinger_ = -1;
    bool mouseHeld_ = false;
};

} // namespace lq
