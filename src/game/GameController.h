#pragma once
#include <memory>

#include "gamecore/GameFlow.h"
#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

class LevelContent;
class ImageCapturing;

/// Owns the level being played and its capture copy; turns wins and losses into endings and popups.
class GameController : public Component, public LevelFlow {
  public:
    static Ref<GameController> instance;
    static constexpr const char* LevelPath = "Level/lv";
    /// Longest game time a result popup waits for an interstitial on screen to close.
    static constexpr float AdWaitCap = 60.0f;

    Ref<LevelContent> currentLevel;
    Ref<GameObject> currentLevelInstance;
    Ref<GameObject> currentLevelInstanceForCapture;
    Ref<GameObject> levelParent;
    Ref<CanvasScaler> canvasScaler;
    Ref<CanvasScaler> captureCanvasScaler;
    std::shared_ptr<Texture> handNormalTexture, handHighlightTexture, handBorderTexture;
    int currentLevelID = 1;
    Ref<GameObject> captureParent;
    Ref<ImageCapturing> imageCapturing;
    bool unlockAllLevel = false;
    bool playBeforeLastLevel = false;

    /// Updates before the screen controller. Start follows the scene order: this object comes first.
    int ExecutionOrder() const override { return -200; }
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    /// Replaces the loaded level by level `id` ("Level/lv" + id) and its capture copy. A number
    /// without a playable template is refused with an error line; the game then returns to the list.
    void LoadLevel(int id) override;
    /// Has level `id`'s pictures rasterised into the raster cache on a worker thread, so its load
    /// does not rasterise them in the frame that first draws it. Called when a win's ending is done
    /// and when a level is picked from the list (the popup or the fade gives the worker its time);
    /// a number without a level does nothing.
    void PrepareLevel(int id) override;
    void DestroyLevel() override;
    void DoWin() override;
    void DoLose() override;
    void NextLevel() override;
    void RePlayOnWin() override;
    void RePlayOnLose() override;
    void CapturePose2WhenWin() override;
    void PlaySoundHint();
    /// Asks the bridge for an interstitial at `at` when the current level is above 3 (the first
    /// three levels never show one).
    void ShowInterstitialPastLevel3(InterstitialPosition at) override;
    /// Stores what winning (or skipping) the loaded level earns, the moment it is granted: the
    /// next level unlocked when this one was the frontier, and the next launch on the following
    /// level. Once per loaded level, so the win popup opening later stores nothing twice.
    void RecordWin() override;
    /// The store side of a win or skip of level `won`: LastLevel and CurrentLevel, and the two
    /// list buttons that change. Returns the following level's number.
    static int StoreProgressPast(int won);

    // What the folders below the game ask of it.
    std::shared_ptr<Texture> HandTexture(HandLook look) const override;
    int CurrentLevelId() const override { return currentLevelID; }
    void SetCurrentLevelId(int id) override { currentLevelID = id; }
    bool PlaysBeforeLastLevel() const override { return playBeforeLastLevel; }
    bool LevelWon() const override;
    void SkipPastCurrentLevel() override;
    void SetShareListener(std::function<void(bool shared, const std::string& savedPath)> listener) override;

    /// The main camera's width / height rounded to 2 decimals.
    float CurrentScreenAspect();
    /// Rounds the single-precision product value × 10^digits half to even.
    static float Round(float value, int digits);

  private:
    /// DoWin and DoLose: the level's ending, then the popup.
    void EndLevel(bool won);
    void OnEndingDone(bool won);
    Routine OpenResultPopup(bool won);
    void ReturnToLevelList();
    Routine UnloadAfterDestroys();
    bool refusedLevelPending_ = false;
    bool winRecorded_ = false;
};

} // namespace lq
