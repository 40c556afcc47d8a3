/*
 * Translates SDL events into calls on the shared Input state, with mouse and touch both driving
 * the one pointer. The window delivers events through a listener that lives as long as this
 * object. A count of fingers and the id of the primary one decide which touches move the pointer
 * and which only change the touch count.
 */
#include "platform/input/SdlInputSource.h"

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/render/Window.h"

namespace lq {

namespace {
// Two SDL keys can share one KeyCode: with Return and keypad Enter both down, letting go of either
// ends the hold.
KeyCode FromSdl(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_F11:
        return KeyCode::F11;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    default:
        return KeyCode::None;
    }
}
} // namespace

KeyCode SdlInputSource::KeyFromName(const std::string& name) {
    SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
    return k == SDLK_UNKNOWN ? KeyCode::None : FromSdl(k);
}

SdlInputSource::SdlInputSource(Window& window) : window_(window) {
    // Touches also arrive as synthetic mouse events; we read fingers ourselves.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The callback captures this, so the destructor has to remove it, and the window must outlive
    // this object.
    listener_ = window_.AddEventListener([this](const SDL_Event& e) { HandleEvent(e); });
}

SdlInputSource::~SdlInputSource() {
    window_.RemoveEventListener(listener_);
}

Vector2 SdlInputSource::FingerToScreen(float nx, float ny) const {
    // Finger coordinates are fractions of the window, whose size (in the units of mouse events)
    // can differ from its pixel size on high-density screens.
    int ww = window_.outputWidth(), wh = window_.outputHeight();
    // With a window 800 units wide and 1600 pixels across, nx = 0.5 gives 400, the same units a
    // mouse event would carry. Without an SDL window the output size stands in.
    if (SDL_Window* w = window_.sdlWindow()) SDL_GetWindowSize(w, &ww, &wh);
    return window_.WindowToScreen(nx * float(ww), ny * float(wh));
}

void SdlInputSource::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::SetPosition(window_.WindowToScreen(float(e.button.x), float(e.button.y)));
        Input::SetButton(true);
        mouseHeld_ = true;
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::SetPosition(window_.WindowToScreen(float(e.button.x), float(e.button.y)));
        Input::SetButton(false);
        mouseHeld_ = false;
        break;
    case SDL_WINDOWEVENT:
        // The release would go to another window; let go now.
        if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) break;
        // Releases only a press that this source made, so one fed by a script stays down.
        if (mouseHeld_ || primaryFinger_ >= 0) Input::SetButton(false);
        mouseHeld_ = false;
        for (KeyCode k :
             {KeyCode::Escape, KeyCode::Return, KeyCode::F11, KeyCode::LeftAlt, KeyCode::RightAlt})
            Input::SetKey(k, false); // their key-up goes to the other window
        // Calling SetTouchCount marks the input as touch-fed for good, after which a held mouse no
        // longer counts as one finger. Mouse-only use must therefore not reach it.
        if (fingers_ > 0) Input::SetTouchCount(0);
        fingers_ = 0;
        primaryFinger_ = -1;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) break;
        // Keys the game does not use arrive as KeyCode::None, which SetKey ignores.
        Input::SetKey(FromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        Input::AddScroll({float(e.wheel.x) * dir, float(e.wheel.y) * dir});
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::SetPosition(window_.WindowToScreen(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // Touches SDL makes up from the mouse are the mouse, already handled above.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        Vector2 at = FingerToScreen(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) {
            ++fingers_;
            // A later finger only raises the count. If fingers A and B are down and A lifts, the
            // button is released and B is not promoted; the next finger to go down becomes the
            // primary one.
            if (primaryFinger_ < 0) {
                primaryFinger_ = (long long)e.tfinger.fingerId;
                Input::SetPosition(at);
                Input::SetButton(true);
            }
        } else if (e.type == SDL_FINGERUP) {
            // Focus loss zeroes the count while fingers may still be on the glass, so their late
            // up events must not take it below zero.
            fingers_ = fingers_ > 0 ? fingers_ - 1 : 0;
            if ((long long)e.tfinger.fingerId == primaryFinger_) {
                primaryFinger_ = -1;
                Input::SetPosition(at);
                Input::SetButton(false);
            }
        } else if ((long long)e.tfinger.fingerId == primaryFinger_) {
            Input::SetPosition(at);
        }
        Input::SetTouchCount(fingers_);
        break;
    }
    default:
        break;
    }
}

} // namespace lq
