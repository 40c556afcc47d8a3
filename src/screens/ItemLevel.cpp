/*
 * Keeps one tile of the level list in step with the stored progress and starts its level when
 * tapped. The look is worked out afresh from the tile's ID and the last level at each refresh, so
 * a change of progress shows only after UpdateUI. A tap goes either to a short shake or to a
 * screen fade, under which the level is loaded and the list closed. Separately, the list switches
 * the tile's content on and off as it scrolls.
 */
#include "screens/ItemLevel.h"

#include <string>

#include "audio/SoundManager.h"
#include "gamecore/GameFlow.h"
#include "gamecore/SectionSettings.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/ListLevel.h"
#include "services/ShowAds.h"

namespace lq {

LQ_REFLECT(ItemLevel) {
    Reflect<ItemLevel>("ItemLevel")
        .field("ID", &ItemLevel::ID)
        .field("button", &ItemLevel::button)
        .field("idText", &ItemLevel::idText)
        .field("bgImage", &ItemLevel::bgImage)
        .field("bgImagePass", &ItemLevel::bgImagePass)
        .field("bgImageLock", &ItemLevel::bgImageLock)
        .field("bgImageProcessing", &ItemLevel::bgImageProcessing)
        .field("iconProcessing", &ItemLevel::iconProcessing)
        .field("iconLocked", &ItemLevel::iconLocked)
        .field("iconPassed", &ItemLevel::iconPassed)
        .field("container", &ItemLevel::container)
        .field("showInUI", &ItemLevel::showInUI)
        .method("OnLevelButtonClick", &ItemLevel::OnLevelButtonClick);
}

namespace {
void SetActive(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go) g->SetActive(on);
}
} // namespace

void ItemLevel::Init(int id) {
    ID = id;
    if (Text* t = idText) t->text = std::to_string(id);
    // Marks the content as visible to begin with; with the flag left false, the first
    // HideByOptimize would return early and leave the content on.
    showInUI = true;
    UpdateItem();
}

void ItemLevel::UpdateUI() {
    UpdateItem();
}

void ItemLevel::UpdateItem() {
    SetActive(iconProcessing, false);
    const int last = SectionSettings::LastLevel();
    LevelFlow* gc = LevelFlow::Current();
    const bool beforeLast = gc && gc->PlaysBeforeLastLevel();
    // With a last level of 12, tiles 1 to 11 are passed, 12 is the frontier and 13 onwards are
    // locked. The final level has no successor to push the last level beyond it, so it counts as
    // passed once reached, unless the flow says it still plays before the last level.
    const bool passed = ID < last || (ID == last && ID == SectionSettings::TotalLevel && !beforeLast);
    Image* bg = bgImage;
    Button* b = button;
    GameObject* label = idText ? idText->gameObject() : nullptr;
    if (passed) {
        if (bg) bg->sprite = bgImagePass;
        if (b) b->SetEnabled(true);
        SetActive(iconPassed, true);
        SetActive(iconProcessing, false);
        SetActive(iconLocked, false);
        if (label) label->SetActive(true);
    } else if (ID > last) {
        // Locked, but it keeps its number and takes a tap: it shakes its head instead of opening.
        if (bg) bg->sprite = bgImageLock;
        if (b) b->SetEnabled(true);
        SetActive(iconLocked, true);
        SetActive(iconPassed, false);
        SetActive(iconProcessing, false);
        if (label) label->SetActive(true);
    } else {
        if (bg) bg->sprite = bgImageProcessing;
        if (b) b->SetEnabled(true);
        SetActive(iconProcessing, true);
        SetActive(iconPassed, false);
        SetActive(iconLocked, false);
        if (label) label->SetActive(true);
    }
}

bool ItemLevel::IsLocked() const {
    return ID > SectionSettings::LastLevel();
}

void ItemLevel::Shake() {
    // A tap during a shake is ignored, so two tweens never turn the tile at once.
    if (shaking_) return;
    shaking_ = true;
    Transform* t = transform();
    Ref<ItemLevel> self(this);
    // Four yoyo loops of 0.06 s take 0.24 s and, being even in number, end where they began. The
    // callback still sets the angle to exactly zero before it allows another shake.
    Tweens::LocalRotate(t, {0, 0, 9}, 0.06f).SetLoops(4, LoopType::Yoyo).OnComplete([self] {
        if (ItemLevel* item = self) {
            item->transform()->SetLocalEulerAngles({0, 0, 0});
            item->shaking_ = false;
        }
    });
}

void ItemLevel::OnLevelButtonClick() {
    if (IsLocked()) {
        if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->mainButton);
        Shake();
        return;
    }
    if (SoundManager* sm = SoundManager::instance) sm->PlayAudioClip(sm->choiceLevel);
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    // The fade callback gets a copy of the number and so does not depend on the tile still
    // existing.
    const int id = ID;
    // The level's pictures are made on a worker while the screen fades out.
    if (LevelFlow* gc = LevelFlow::Current()) gc->PrepareLevel(id);
    ui->StartFadeScreen([id] {
        ScreenFlow* ui = ScreenFlow::Current();
        LevelFlow* gc = LevelFlow::Current();
        if (!ui || !gc) return;
        if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicGamePlay);
        ui->OpenHud();
        // The number checked is the level played before this one.
        gc->ShowInterstitialPastLevel3(InterstitialPosition::LoadLevel);
        gc->LoadLevel(id);
        ui->CloseLevelList();
    });
}

void ItemLevel::ShowByOptimize() {
    // Scrolling calls this for each tile in view, so the flag spares the switch when nothing
    // changes.
    if (showInUI) return;
    SetActive(container, true);
    showInUI = true;
}

void ItemLevel::HideByOptimize() {
    if (!showInUI) return;
    SetActive(container, false);
    showInUI = false;
}

} // namespace lq
