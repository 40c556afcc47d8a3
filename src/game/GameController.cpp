/*
 * Runs a level from loading to its result popup. Loading replaces the played instance and a second
 * copy kept for picture capture; a win or loss then plays the level's ending, waits out a short
 * delay and any advertisement, and opens the matching popup. Progress is stored when the win
 * happens, not when the popup opens. The current level number drives nearly every step, and the
 * replay and next-level calls depend on it having been moved on after a win. A level that fails to
 * load is handled later in the same frame cycle by going back to the list.
 */
#include "game/GameController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/SoundManager.h"
#include "game/GamePlay.h"
#include "game/LevelArt.h"
#include "game/UIController.h"
#include "gamecore/SectionSettings.h"
#include "gamecore/TaskUtil.h"
#include "level/LevelContent.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "screens/ListLevel.h"
#include "screens/LosePopup.h"
#include "screens/WinPopup.h"
#include "services/Bridge.h"
#include "services/ShowAds.h"
#include "share/ImageCapturing.h"

namespace lq {

Ref<GameController> GameController::instance;

namespace {
// The folders below the game reach the controller through LevelFlow.
[[maybe_unused]] const bool kProvidesLevelFlow = [] {
    // Reads the instance on each call instead of capturing it, so callers get the controller whose
    // Awake ran last, or null before the first one.
    LevelFlow::locate = []() -> LevelFlow* { return GameController::instance.get(); };
    return true;
}();
} // namespace

std::shared_ptr<Texture> GameController::HandTexture(HandLook look) const {
    switch (look) {
    case HandLook::Highlight:
        return handHighlightTexture;
    case HandLook::Border:
        return handBorderTexture;
    case HandLook::Normal:
        break;
    }
    // The normal look and any value outside the enumeration end here.
    return handNormalTexture;
}

bool GameController::LevelWon() const {
    LevelContent* level = currentLevel;
    return level && level->isWin;
}

void GameController::SkipPastCurrentLevel() {
    // Unlike RecordWin, this also moves the current number on, so a following NextLevel loads the
    // level after the skipped one.
    currentLevelID = StoreProgressPast(currentLevelID);
    PrepareLevel(currentLevelID); // its pictures are made while the screen fades to it
}

void GameController::SetShareListener(
    std::function<void(bool shared, const std::string& savedPath)> listener) {
    // The new listener replaces the previous one; without a capturing component it is dropped.
    if (ImageCapturing* capturing = imageCapturing) capturing->onShared = std::move(listener);
}

LQ_REFLECT(GameController) {
    Reflect<GameController>("GameController")
        .field("levelParent", &GameController::levelParent)
        .field("canvasScaler", &GameController::canvasScaler)
        .field("captureCanvasScaler", &GameController::captureCanvasScaler)
        .field("handNormalTexture", &GameController::handNormalTexture)
        .field("handHighlightTexture", &GameController::handHighlightTexture)
        .field("handBorderTexture", &GameController::handBorderTexture)
        .field("currentLevelID", &GameController::currentLevelID)
        .field("captureParent", &GameController::captureParent)
        .field("imageCapturing", &GameController::imageCapturing)
        .field("unlockAllLevel", &GameController::unlockAllLevel)
        .method("NextLevel", &GameController::NextLevel)
        .method("RePlayOnWin", &GameController::RePlayOnWin)
        .method("RePlayOnLose", &GameController::RePlayOnLose)
        .method("CapturePose2WhenWin", &GameController::CapturePose2WhenWin)
        .method("PlaySoundHint", &GameController::PlaySoundHint)
        .method("DoWin", &GameController::DoWin)
        .method("DoLose", &GameController::DoLose)
        .method("DestroyLevel", &GameController::DestroyLevel)
        .method("LoadLevel", &GameController::LoadLevel);
}

namespace {
// The first levels are played without interstitials.
constexpr int kLevelsWithoutInterstitials = 3;
// The first levels show their hint path from the start (the hint button hides meanwhile).
constexpr int kLevelsWithHintShown = 2;
// A level's ending has played out: its result popup opens this long after.
constexpr float kResultPopupDelay = 0.5f;
// The 9:16 screen the UI is laid out for (width over height, rounded as the layout always was),
// and the screen's aspect is rounded the same way, to two decimals.
constexpr float kDesignAspect = 0.56f;
constexpr int kAspectDigits = 2;
} // namespace

void GameController::ShowInterstitialPastLevel3(InterstitialPosition at) {
    // The check uses the number as it stands at the call: 3 shows nothing, 4 asks for an
    // advertisement. A caller that has already moved the number on is judged by the new level.
    if (currentLevelID <= kLevelsWithoutInterstitials) return;
    if (Bridge* b = Bridge::instance()) b->ShowInterstitial(at);
}

void GameController::Awake() {
    instance = this;
    // Stored here so that Start, which reads the current level from the settings, already sees the
    // last level.
    if (unlockAllLevel) {
        SectionSettings::SetLastLevel(SectionSettings::TotalLevel);
        SectionSettings::SetCurrentLevel(SectionSettings::TotalLevel);
    }
}

void GameController::Start() {
    const float aspect = CurrentScreenAspect();
    // Both sides are rounded to two decimals, so the float comparison can hit equality: 1080 x
    // 1920 is 0.5625, becomes 0.56 and leaves the scalers as the scene set them. 1080 x 2400 gives
    // 0.45 and sets 0; 3:4 gives 0.75 and sets 1. Both scalers change together so the captured
    // picture is laid out like the screen.
    if (aspect < kDesignAspect) {
        if (canvasScaler) canvasScaler->matchWidthOrHeight = 0;
        if (captureCanvasScaler) captureCanvasScaler->matchWidthOrHeight = 0;
    } else if (aspect > kDesignAspect) {
        if (canvasScaler) canvasScaler->matchWidthOrHeight = 1;
        if (captureCanvasScaler) captureCanvasScaler->matchWidthOrHeight = 1;
    }
    currentLevelID = SectionSettings::CurrentLevel();
}

void GameController::LateUpdate() {
    if (!refusedLevelPending_) return;
    // Cleared first, so one refused load causes one return to the list.
    refusedLevelPending_ = false;
    ReturnToLevelList();
}

float GameController::CurrentScreenAspect() {
    float aspect;
    if (Camera* cam = Camera::main())
        aspect = cam->aspect();
    else
        aspect = float(Screen::width()) / float(Screen::height());
    return Round(aspect, kAspectDigits);
}

float GameController::Round(float value, int digits) {
    const float m = std::pow(10.0f, float(digits));
    // The product is kept in single precision before widening, so whether a value counts as an
    // exact half is decided on the float result.
    const float x = value * m;
    const double xd = x;
    const double w = std::trunc(xd);
    const double f = xd - w;
    const bool even = std::fmod(w, 2.0) == 0.0;
    double r;
    if (x >= 0)
        r = f != 0.5 ? std::floor(xd + 0.5) : (even ? w : w + 1);
    else
        r = f != -0.5 ? std::ceil(xd - 0.5) : (even ? w : w - 1);
    return float(r) / m;
}

// Sets up the HUD, removes the old level, then builds the new one and its capture copy. The level
// number, the win flag and the load event change only after the template has proved usable, so a
// refused load leaves the number as it was.
void GameController::LoadLevel(int id) {
    UIController* ui = UIController::instance;
    GamePlay* hud = ui ? ui->gamePlay.get() : nullptr;
    if (hud && hud->levelName) hud->levelName->text = "LEVEL " + std::to_string(id);
    if (ui) ui->currentState = UIController::State::Play;
    if (hud) {
        if (hud->btnBack) hud->btnBack->SetEnabled(true);
        if (hud->btnHint) hud->btnHint->SetEnabled(true);
        if (hud->btnSkip) hud->btnSkip->SetEnabled(true);
    }
    // The previous level's ending hid this object, so it is shown again for each load; the first
    // levels hide it once more below.
    if (ui && ui->hintObj) ui->hintObj->SetActive(true);
    if (ui && ui->backgroundObj) ui->backgroundObj->SetActive(false);

    const std::string path = std::string(LevelPath) + std::to_string(id);
    // Must come before the new instance is stored, since it clears both instance references.
    DestroyLevel();

    GameObject* inst = Templates::Instantiate(path, levelParent ? levelParent->transform() : nullptr);
    ReleasePreparedLevelArt(path); // the new level holds what it uses; the next unload frees the rest
    LevelContent* content = inst ? inst->GetComponent<LevelContent>() : nullptr;
    if (!content) {
        // A missing or refused template must not leave the player in an empty level: say which
        // level and go back to the list once the caller's own steps have run.
        if (inst) {
            Log::Error("Level " + std::to_string(id) + ": " + path + ".json has no LevelContent on its root");
            Scene::Destroy(inst);
        }
        Log::Error("Level " + std::to_string(id) + ": template \"" + path +
                   "\" is missing or broken; back to the level list");
        currentLevel = nullptr;
        // Only a flag is set here, and LateUpdate does the return. Going back at once would let
        // the caller's remaining steps run over the reopened list.
        refusedLevelPending_ = true;
        return;
    }
    currentLevelInstance = inst;
    currentLevel = content;

    // Copied before the hint is switched on below, so the capture copy is taken from the level in
    // its fresh state.
    GameObject* copy = lq::Instantiate(inst, captureParent ? captureParent->transform() : nullptr);
    currentLevelInstanceForCapture = copy;
    if (LevelContent* c = copy ? copy->GetComponent<LevelContent>() : nullptr) c->ShowPose2();

    currentLevelID = id;
    // Arms RecordWin for this load; without the reset, a win in the new level would not be stored.
    winRecorded_ = false;
    // Remembered for RePlayOnWin, which cannot tell the last two levels apart by number once the
    // win has moved it on.
    playBeforeLastLevel = id == SectionSettings::TotalLevel - 1;
    if (currentLevelID <= kLevelsWithHintShown) {
        if (ui && ui->hintObj) ui->hintObj->SetActive(false);
        currentLevel->Hint(true);
    }
    if (Bridge* b = Bridge::instance()) b->SendEventLoadLevel(currentLevelID);
}

void GameController::PrepareLevel(int id) {
    // Callers may pass the number after the last level, as OnEndingDone does, without checking it
    // themselves.
    if (id < 1 || id > SectionSettings::TotalLevel) return;
    PrepareLevelArt(std::string(LevelPath) + std::to_string(id),
                    levelParent ? levelParent->transform() : nullptr,
                    captureParent ? captureParent->transform() : nullptr);
}

void GameController::DestroyLevel() {
    if (GameObject* go = currentLevelInstance) Scene::Destroy(go);
    if (GameObject* go = currentLevelInstanceForCapture) Scene::Destroy(go);
    // Cleared at once although the objects go later, so a second call in the same frame destroys
    // nothing twice.
    currentLevelInstance = nullptr;
    currentLevelInstanceForCapture = nullptr;
    Resources::UnloadUnusedAssets();
    // Destroys land at the end of the frame; unload again once they have, or the old level's
    // assets would stay cached until the next level change.
    StartCoroutine(UnloadAfterDestroys());
}

Routine GameController::UnloadAfterDestroys() {
    // The wait lets the pending destroys finish, so the old level no longer holds its assets when
    // they are unloaded.
    co_await NextFrame();
    Resources::UnloadUnusedAssets();
}

void GameController::DoWin() {
    // Stored now: the popup opens 1.5 s later, and a game closed in between keeps the win.
    RecordWin();
    EndLevel(true);
}

void GameController::RecordWin() {
    if (winRecorded_) return;
    // Set before storing, and reset only by a successful LoadLevel, so DoWin and a later RecordWin
    // for the same level store progress once.
    winRecorded_ = true;
    StoreProgressPast(currentLevelID);
}

int GameController::StoreProgressPast(int won) {
    const int total = SectionSettings::TotalLevel;
    // Only a win on the highest unlocked level unlocks another. With LastLevel 5, winning 5 stores
    // 6 for both values; winning 3 leaves LastLevel at 5 and sets CurrentLevel to 4. The clamps
    // keep a win on the final level from going past the total.
    if (won == SectionSettings::LastLevel())
        SectionSettings::SetLastLevel(std::clamp(SectionSettings::LastLevel() + 1, 0, total));
    const int next = std::clamp(won + 1, 0, total);
    SectionSettings::SetCurrentLevel(next);
    UIController* ui = UIController::instance;
    if (ListLevel* list = ui ? ui->listLevel.get() : nullptr) {
        const int last = SectionSettings::LastLevel();
        // After an unlock, these are the newly opened button and the one that was the frontier
        // before it.
        list->UpdateCurrentLevel(last);
        list->UpdateCurrentLevel(std::clamp(last - 1, 0, last));
    }
    return next;
}

void GameController::DoLose() {
    EndLevel(false);
}

void GameController::EndLevel(bool won) {
    UIController* ui = UIController::instance;
    if (ui) {
        // The HUD's click handlers refuse to act in this state, so no skip, hint or back press
        // gets in during the ending.
        ui->currentState = UIController::State::None;
        if (ui->hintObj) ui->hintObj->SetActive(false);
    }
    Ref<GameController> self(this);
    // The ending may finish after the controller is gone; the reference then reads empty and
    // nothing happens.
    Callback done = [self, won] {
        if (GameController* gc = self) gc->OnEndingDone(won);
    };
    LevelContent* level = currentLevel;
    // With no level there is no ending to wait for, so the result steps run immediately and the
    // player still gets a popup.
    if (!level)
        done();
    else if (won)
        level->Win(done);
    else
        level->Lose(done);
    Bridge* b = Bridge::instance();
    if (b && won) b->SendEventCompleteLevel(currentLevelID);
    if (b && !won) b->SendEventFailLevel(currentLevelID);
}

void GameController::OnEndingDone(bool won) {
    // The number still names the level just won, so the next one is prepared while the popup is
    // up. After a loss the same level is replayed and nothing new is needed.
    if (won) PrepareLevel(currentLevelID + 1);
    // Started before the advertisement is requested; the coroutine's opening delay gives the
    // request time to show up in its on-screen check.
    StartCoroutine(OpenResultPopup(won));
    ShowInterstitialPastLevel3(won ? InterstitialPosition::ShowWinPopup
                                   : InterstitialPosition::ShowLosePopup);
}

Routine GameController::OpenResultPopup(bool won) {
    co_await WaitSeconds(kResultPopupDelay);
    // The popup's opening (its fade, the level shrinking into the frame, the effects and the
    // rating request after it) is for the player to see: it waits for an ad on screen to close,
    // but not for ever: a network that never reports the close would leave the level without a
    // way on.
    float waited = 0;
    // The instance is fetched anew on every pass, so the wait also ends if the advertising service
    // disappears.
    while (ShowAds* ads = ShowAds::Instance()) {
        if (!ads->InterstitialOnScreen()) break;
        if (waited >= AdWaitCap) {
            Log::Warning(std::string("GameController: an interstitial still on screen after ") +
                         std::to_string(int(AdWaitCap)) + " s; the " + (won ? "win" : "lose") +
                         " popup opens over it");
            break;
        }
        co_await NextFrame();
        waited += Time::deltaTime();
    }
    // Looked up only after the waits, because the UI may have gone in the meantime.
    UIController* ui = UIController::instance;
    if (!ui) co_return;
    if (GamePlay* hud = ui->gamePlay) hud->OnClose();
    if (won) {
        if (WinPopup* p = ui->winPopup) p->OnOpen();
    } else {
        if (LosePopup* p = ui->losePopup) p->OnOpen();
    }
}

void GameController::NextLevel() {
    // Expects the number to have been moved past the won level already; this call does not add
    // one.
    LoadLevel(currentLevelID);
}

void GameController::RePlayOnWin() {
    int id = currentLevelID - 1;
    // After a win the number points one further, so the won level is one back. The final level is
    // the exception, as its number cannot advance. With 100 levels, winning 99 leaves 100 and the
    // flag set, so 99 is replayed; winning 100 also leaves 100, but with the flag clear, so 100 is
    // replayed.
    if (currentLevelID == SectionSettings::TotalLevel && !playBeforeLastLevel) id = currentLevelID;
    LoadLevel(id);
}

void GameController::RePlayOnLose() {
    // A loss does not move the number on, so it still names the level to repeat.
    LoadLevel(currentLevelID);
}

void GameController::CapturePose2WhenWin() {
    ImageCapturing* cap = imageCapturing;
    if (!cap) return;
    Rect rect(0, 0, float(Screen::width()), float(Screen::height()));
    // Started on the capturing component, not on the controller, so the coroutine belongs to that
    // object; the rectangle covers the full screen.
    cap->StartCoroutine(cap->IEOnImageCaptureRequest(rect));
}

void GameController::PlaySoundHint() {
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->hintButton);
}

void GameController::ReturnToLevelList() {
    UIController* ui = UIController::instance;
    if (!ui) return;
    // Also safe to repeat after LoadLevel's own call, since the references are already cleared and
    // nothing is destroyed again.
    DestroyLevel();
    if (GamePlay* hud = ui->gamePlay) hud->OnClose();
    if (ui->hintObj) ui->hintObj->SetActive(true);
    // Popups are closed only when open, so a refused load from the list does not run the closing
    // steps of a popup that was never shown.
    if (WinPopup* p = ui->winPopup; p && p->gameObject()->activeSelf()) p->OnClose();
    if (LosePopup* p = ui->losePopup; p && p->gameObject()->activeSelf()) p->OnClose();
    if (ListLevel* list = ui->listLevel) list->OnOpen(false);
    if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
}

} // namespace lq
