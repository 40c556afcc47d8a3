#include "game/GamePlay.h"

#include <functional>

#include "audio/SoundManager.h"
#include "game/GameController.h"
#include "game/UIController.h"
#include "level/LevelContent.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/ListLevel.h"
#include "services/Bridge.h"
#include "services/ShowAds.h"

namespace lq {

LQ_REFLECT(GamePlay) {
    Reflect<GamePlay>("GamePlay")
        .field("levelName", &GamePlay::levelName)
        .field("btnBack", &GamePlay::btnBack)
        .field("btnSkip", &GamePlay::btnSkip)
        .field("btnHint", &GamePlay::btnHint)
        .method("OnOpen", &GamePlay::OnOpen)
        .method("OnClose", &GamePlay::OnClose)
        .method("OnClickSelectLevel", &GamePlay::OnClickSelectLevel)
        .method("OnClickSkipLevel", &GamePlay::OnClickSkipLevel)
        .method("OnClickWatchHintVideo", &GamePlay::OnClickWatchHintVideo);
}

namespace {
// The HUD's only gate: nothing it does may reach a level that has ended or is not there.
bool Playing() {
    UIController* ui = UIController::instance;
    return ui && ui->currentState != UIController::State::None;
}

// Shows a rewarded video for the level played now; `granted` runs when the reward comes and that
// level is still the loaded one.
void RewardForThisLevel(std::function<void(GameController&, LevelContent&)> granted) {
    Bridge* b = Bridge::instance();
    GameController* gc = GameController::instance;
    if (!b || !gc) return;
    Ref<LevelContent> pressedOn = gc->currentLevel;
    b->ShowReward([pressedOn, granted = std::move(granted)] {
        GameController* gc = GameController::instance;
        LevelContent* level = pressedOn;
        if (!gc || !level || gc->currentLevel != level) return;
        granted(*gc, *level);
    });
}
} // namespace

void GamePlay::OnOpen() {
    gameObject()->SetActive(true);
    if (UIController* ui = UIController::instance) ui->currentState = UIController::State::Play;
}

void GamePlay::OnClose() {
    gameObject()->SetActive(false);
    if (UIController* ui = UIController::instance) ui->currentState = UIController::State::None;
}

void GamePlay::OnClickSelectLevel() {
    if (!Playing()) return;
    GameController* gc = GameController::instance;
    if (gc && gc->currentLevel) gc->currentLevel->Hint(false);
    Ref<GamePlay> self(this);
    UIController::instance->StartFadeScreen([self] {
        UIController* ui = UIController::instance;
        GameController* gc = GameController::instance;
        if (ui && ui->hintObj) ui->hintObj->SetActive(true);
        if (gc) gc->DestroyLevel();
        if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
        if (gc) gc->ShowInterstitialPastLevel3(InterstitialPosition::BackButtonClick);
        if (GamePlay* hud = self) hud->OnClose();
        if (ui && ui->listLevel) ui->listLevel->OnOpen(false);
    });
}

void GamePlay::OnClickSkipLevel() {
    if (!Playing()) return;
    // The reward comes after a whole video: by then the level may have ended on its own or been
    // left. A second DoWin would open a second popup and advance progress twice.
    RewardForThisLevel([](GameController& gc, LevelContent& level) {
        if (level.BlockLv) return;
        gc.DoWin();
        level.OnSkipLevel();
    });
}

void GamePlay::OnClickWatchHintVideo() {
    if (!Playing()) return;
    // A hint bought for a level that has since been left has nothing to show.
    RewardForThisLevel([](GameController& gc, LevelContent& level) {
        UIController* ui = UIController::instance;
        if (ui && ui->hintObj) ui->hintObj->SetActive(false);
        level.Hint(true);
        if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->hintButton);
        if (Bridge* br = Bridge::instance()) br->SendEventWatchHintLevel(gc.currentLevelID);
    });
}

} // namespace lq
