#pragma once
// The game's two controllers (src/game) as the level, its traps, the screens and the services ask
// for them. Those folders sit below the controllers and call up only through these interfaces;
// GameController provides LevelFlow and UIController provides ScreenFlow.
#include <functional>
#include <memory>
#include <string>

#include "gamecore/InterstitialPosition.h"
#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The level being played, its endings and the ways between levels. Main thread only.
class LevelFlow {
  public:
    /// The game's controller (GameController::instance), or null when there is none.
    static LevelFlow* Current() { return locate ? locate() : nullptr; }
    /// Set once by the providing controller's file.
    static inline LevelFlow* (*locate)() = nullptr;

    enum class HandLook { Normal, Highlight, Border };
    /// The arm's texture for `look` (null when the scene gave none).
    virtual std::shared_ptr<Texture> HandTexture(HandLook look) const = 0;
    /// The number of the level being played (or about to be).
    virtual int CurrentLevelId() const = 0;
    virtual void SetCurrentLevelId(int id) = 0;
    /// The last level may be played again before the list starts over.
    virtual bool PlaysBeforeLastLevel() const = 0;
    /// The loaded level's content says it is won.
    virtual bool LevelWon() const = 0;

    virtual void LoadLevel(int id) = 0;
    /// Starts readying level `id`'s pictures off the main thread, for a LoadLevel soon after.
    virtual void PrepareLevel(int id) = 0;
    virtual void DestroyLevel() = 0;
    virtual void DoWin() = 0;
    virtual void DoLose() = 0;
    virtual void NextLevel() = 0;
    virtual void RePlayOnWin() = 0;
    virtual void RePlayOnLose() = 0;
    /// Stores what winning the loaded level earns (once per loaded level).
    virtual void RecordWin() = 0;
    /// A skip was granted: the current level counts as passed in the store and the next one
    /// becomes current; its pictures start being prepared for the load after the fade.
    virtual void SkipPastCurrentLevel() = 0;
    virtual void CapturePose2WhenWin() = 0;
    /// Tells the share picture's sender who hears how sharing went.
    virtual void
    SetShareListener(std::function<void(bool shared, const std::string& savedPath)> listener) = 0;
    /// An interstitial at `at`, past the first three levels.
    virtual void ShowInterstitialPastLevel3(InterstitialPosition at) = 0;

  protected:
    ~LevelFlow() = default;
};

/// The screens' controller: the screen state, the fades and panels, and which screen opens.
/// Main thread only.
class ScreenFlow {
  public:
    /// The screens' controller (UIController::instance), or null when there is none.
    static ScreenFlow* Current() { return locate ? locate() : nullptr; }
    /// Set once by the providing controller's file.
    static inline ScreenFlow* (*locate)() = nullptr;

    /// Play has stopped (an ending or the list): the hand no longer takes presses.
    virtual void LeavePlayState() = 0;
    /// The marker shown where the hand hits something.
    virtual Ref<GameObject> ImpactMarker() const = 0;
    virtual void ShowBackground() = 0;
    virtual void SetCaptureCanvasActive(bool active) = 0;
    /// Shows (hides) the cross promotion in the win or the lose popup's slot, if it has one.
    virtual void ShowCrossPromotion(bool winPopup) = 0;
    virtual void HideCrossPromotion(bool winPopup) = 0;

    /// Fades the screen to black, runs `callback`, fades back.
    virtual void StartFadeScreen(Callback callback) = 0;
    virtual void FadeInPanel() = 0;
    virtual void FadeInPanelForLoading() = 0;
    virtual void FadeOutPanel() = 0;
    virtual void ShowWhiteImage() = 0;
    virtual void HideWhiteImage() = 0;
    /// Opens the in-level panel (title, back, hint, skip).
    virtual void OpenHud() = 0;
    /// Opens the level list at the current level, or at the last one.
    virtual void OpenLevelList(bool scrollToLast) = 0;
    virtual void CloseLevelList() = 0;

  protected:
    ~ScreenFlow() = default;
};

} // namespace lq
