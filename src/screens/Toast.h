#pragma once
#include <string>

#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

class Text;
class CanvasGroup;

/// A short message over every screen ("Saved to …", the game's info), faded in and out. It lives
/// on an always-active object; `box` is the part that shows.
class Toast : public Component {
  public:
    static Ref<Toast> instance;

    Ref<GameObject> box;
    Ref<CanvasGroup> group;
    Ref<Text> label;
    /// What the info bubble of the level list shows (the privacy policy's address follows it).
    std::string infoText;

    void Awake() override;
    void OnDestroy() override;

    /// Shows `text` on the registered toast for `seconds`; a new message replaces the one shown.
    static void Show(const std::string& text, float seconds = 3.0f);
    void ShowMessage(const std::string& text, float seconds);
    /// The info bubble: the game's info and where its privacy policy lives.
    void ShowInfo();
    /// The message on screen, or empty.
    std::string Shown() const;

  private:
    Routine HideAfter(float seconds);
    RoutineHandle hiding_;
};

} // namespace lq
