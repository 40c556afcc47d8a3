#include "platform/input/SdlInputSource.h"

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/render/Window.h"

namespace lq {

SdlInputSource::SdlInputSource(Window& window) : window_(window) {
    // Touches also arrive as synthetic mouse events; we read fingers ourselves.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    listener_ = window_.AddEventListener([this](const SDL_Event& e) { OnEvent(e); });
}

SdlInputSource::~SdlInputSource() { window_.RemoveEventListener(listener_); }

void SdlInputSource::OnEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::SetPosition(window_.WindowToScreen(float(e.button.x), float(e.button.y)));
        Input::SetButton(true);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::SetPosition(window_.WindowToScreen(float(e.button.x), float(e.button.y)));
        Input::SetButton(false);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::SetPosition(window_.WindowToScreen(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // Finger coordinates are normalised to the window.
        float wx = e.tfinger.x * float(window_.outputWidth());
        float wy = e.tfinger.y * float(window_.outputHeight());
        if (e.type == SDL_FINGERDOWN) {
            ++fingers_;
            if (primaryFinger_ < 0) {
                primaryFinger_ = (long long)e.tfinger.fingerId;
                Input::SetPosition(window_.WindowToScreen(wx, wy));
                Input::SetButton(true);
            }
        } else if (e.type == SDL_FINGERUP) {
            fingers_ = fingers_ > 0 ? fingers_ - 1 : 0;
            if ((long long)e.tfinger.fingerId == primaryFinger_) {
                primaryFinger_ = -1;
                Input::SetPosition(window_.WindowToScreen(wx, wy));
                Input::SetButton(false);
            }
        } else if ((long long)e.tfinger.fingerId == primaryFinger_) {
            Input::SetPosition(window_.WindowToScreen(wx, wy));
        }
        Input::SetTouchCount(fingers_);
        break;
    }
    default: break;
    }
}

} // namespace lq
