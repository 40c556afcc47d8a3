/*
 * Decides whether a rating request is due and opens its popup after a short delay. Two stored
 * values carry the decision across runs: whether the player has rated, and the threshold last
 * asked at.
 */
#include "services/RateController.h"

#include "gamecore/BoolStore.h"
#include "gamecore/GameFlow.h"
#include "gamecore/SectionSettings.h"
#include "gamecore/TaskUtil.h"
#include "platform/reflect/Reflect.h"
#include "platform/storage/PlayerPrefs.h"
#include "services/RatePopup.h"

namespace lq {

Ref<RateController> RateController::instance;

LQ_REFLECT(RateController) {
    Reflect<RateController>("RateController")
        .field("ratePopup", &RateController::ratePopup)
        .method("CheckRateStatus", &RateController::CheckRateStatus)
        .method("ShowRatePopup", &RateController::ShowRatePopup);
}

bool RateController::HasRate() {
    // A missing key reads as 0, so a new player counts as not having rated.
    return PlayerPrefs::GetInt(HasRateKey, 0) == 1;
}

void RateController::SetHasRate(bool v) {
    BoolStore::SetBool(HasRateKey, v);
}

int RateController::RateLevel() {
    // The level of the last request: a stored value outside the game is repaired once.
    return PlayerPrefs::GetIntInRange(RateLevelKey, 0, SectionSettings::TotalLevel, 0);
}

void RateController::SetRateLevel(int v) {
    PlayerPrefs::SetInt(RateLevelKey, v);
}

void RateController::Awake() {
    instance = this;
}

void RateController::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void RateController::CheckRateStatus() {
    LevelFlow* gc = LevelFlow::Current();
    if (!gc) return;
    const int level = gc->CurrentLevelId();
    if (level != 6 && level != 16 && level != 51) return;
    // Thresholds are stored as level - 1. At level 16 a stored 5 is below 15, so the popup shows
    // and 15 is stored; the next check at 16 stops here, and so does a return to level 6.
    if (RateLevel() >= level - 1) return;
    if (HasRate()) return;
    ShowRatePopup();
    // Stored once the popup is scheduled, whatever the player answers, so closing it without
    // rating also uses up this threshold.
    SetRateLevel(level - 1);
}

void RateController::ShowRatePopup() {
    Ref<RatePopup> popup = ratePopup;
    TaskUtil::Delay(
        this,
        [popup] {
            if (RatePopup* p = popup) p->OnOpen();
        },
        0.25f);
}

} // namespace lq
