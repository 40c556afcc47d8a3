#pragma once
#include <functional>
#include <string>

#include "platform/core/GameObject.h"

namespace lq {

class Button;

/// The desktop's keys. Esc (and a phone's Back key, which arrives as Esc) is the screen's back: in a
/// level the HUD's back button, on a result popup its home button, on the rate popup its close
/// button, on an ad that may be closed its close control, and on the level list the "Quit?"
/// question (Esc again says Stay, Enter says Quit). F11 and Alt+Enter toggle full screen. Each key
/// press is the button's own click, so whatever gates the button (a fade, an animation) gates the
/// key as well. GameHost puts one on the main scene.
class DesktopControls : public Component {
  public:
    /// Called for F11 and Alt+Enter.
    std::function<void()> onToggleFullscreen;

    void Update() override;
    /// What Esc does now; false when nothing on the screen takes it.
    static bool Back();

    /// The active, interactable button under `root` whose click calls `method` (directly or after
    /// its press animation), or null.
    static Button* FindButton(GameObject* root, const std::string& method);
};

} // namespace lq
