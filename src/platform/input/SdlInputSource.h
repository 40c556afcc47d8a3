#pragma once

union SDL_Event;

namespace lq {

class Window;

/// Turns SDL mouse and finger events of a window into Input: the left button or the first finger is
/// the primary pointer; positions are mapped into the letterboxed game viewport.
class SdlInputSource {
public:
    explicit SdlInputSource(Window& window);
    ~SdlInputSource();
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

private:
    void OnEvent(const SDL_Event& e);
    Window& window_;
    int listener_ = 0;
    int fingers_ = 0;
    long long primaryFinger_ = -1;
};

} // namespace lq
