#include "screens/LosePopup.h"

#include <memory>

#include "audio/SoundManager.h"
#include "gamecore/GameFlow.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/reflect/Reflect.h"
#include "services/Bridge.h"

namespace lq {

LQ_REFLECT(LosePopup) {
    ResultPopup::ReflectBase();
    Reflect<LosePopup>("LosePopup")
        .base<ResultPopup>()
        .field("oopsSkeleton", &LosePopup::oopsSkeleton)
        .method("OnOpen", &LosePopup::OnOpen)
        .method("OnClose", &LosePopup::OnClose)
        .method("OnClickReplayLevel", &LosePopup::OnClickReplayLevel)
        .method("OnClickNextLevel", &LosePopup::OnClickNextLevel);
}

void LosePopup::OnOpen() {
    // The sound picks its clip before the body picks its title.
    if (SoundManager* sm = SoundManager::instance) sm->PlayLose();
    Ref<LosePopup> self(this);
    ShowBody(
        [self] {
            if (LosePopup* p = self)
                if (SkeletonAnimation* ske = p->oopsSkeleton) ske->SetAnimation(0, "in", false);
        },
        nullptr);
}

void LosePopup::OnClose() {
    HideBody();
    if (SkeletonAnimation* ske = oopsSkeleton) ske->SetAnimation(0, "out", false);
    gameObject()->SetActive(false);
}

void LosePopup::OnClickReplayLevel() {
    ReplayUnderFade(&LevelFlow::RePlayOnLose);
}

void LosePopup::OnClickNextLevel() {
    Bridge* b = Bridge::instance();
    if (!b) return;
    Ref<LosePopup> self(this);
    // One skip per press, and only while this popup is still the screen: the network may report a
    // reward twice, and every extra run would skip one more level.
    auto granted = std::make_shared<bool>(false);
    b->ShowReward([self, granted] {
        LosePopup* p = self;
        if (*granted || !p || !p->gameObject()->activeSelf() || p->leaving_) return;
        *granted = true;
        p->OnSkipGranted();
    });
}

void LosePopup::OnSkipGranted() {
    LevelFlow* gc = LevelFlow::Current();
    if (!gc || !ScreenFlow::Current()) return;
    gc->SkipPastCurrentLevel();
    NextLevelUnderFade();
}

} // namespace lq
