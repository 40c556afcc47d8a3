#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"

namespace lq {

class LevelFlow;
class ScreenFlow;

/// What the win and the lose popup have in common: the panel that fades in, its buttons' entrance,
/// the next button held back for a second, a random title, the played level shrunk into the
/// popup's frame, the rating check and the popup's cross-promotion slot; and the ways out under
/// the screen fade (home, replay, on to the next level). Each popup adds its own sound, pictures
/// and progress.
class ResultPopup : public Component {
  public:
    Ref<CanvasGroup> container;
    Ref<GameObject> levelPlay;
    Ref<GameObject> rootShowLevel;
    Ref<Text> tittleText;
    Ref<Button> buttonNext;
    std::vector<Ref<GameObject>> listButton;
    std::vector<std::string> tittleRandoms;

    virtual void OnOpen() = 0;
    virtual void OnClose() = 0;
    /// Under the screen fade: the level goes, the level list opens with its music.
    void OnClickHome();

    /// Registers the shared fields and methods (once). Each popup's registration calls it before
    /// `.base<ResultPopup>()`, because static registrations of different files run in no fixed order.
    static void ReflectBase();

  protected:
    /// `winPopup`: which of the two cross-promotion slots is this popup's.
    ResultPopup(std::vector<std::string> titles, bool winPopup)
        : tittleRandoms(std::move(titles)), winPopup_(winPopup) {}

    /// Activates the popup and starts the shared body. `onShown` runs when the panel has faded
    /// in, `onFramed` when the level has shrunk into the frame; either may be empty.
    void ShowBody(Callback onShown, Callback onFramed);
    /// Hides the shared body: the cross promotion, the panel, the buttons (the popup stays active).
    void HideBody();
    /// Under the screen fade: closes the popup and plays the level again with `replay`.
    void ReplayUnderFade(void (LevelFlow::*replay)());
    /// Under the screen fade: closes the popup and goes on to the next level; once the last level
    /// is done, to the level list and level 1 again.
    void NextLevelUnderFade();

    /// A way out was taken: a late reward or click must not act on this popup any more.
    bool leaving_ = false;
    const bool winPopup_;

  private:
    void MoveLevelIntoFrame(Callback onScaled);
    /// Under the screen fade: closes the popup first when `closeFirst`, then runs `then` with the
    /// popup (null once it is gone) while the game is still there.
    void LeaveUnderFade(bool closeFirst, std::function<void(ResultPopup*, LevelFlow&, ScreenFlow&)> then);
};

} // namespace lq
