#pragma once
#include "platform/core/GameObject.h"

namespace lq {

class RatePopup;

/// Asks for a rating when a result popup opens at levels 6, 16 and 51 (after winning 5, 15 and 50
/// or losing 6, 16 and 51), once per threshold, and never again once the player has rated.
class RateController : public Component {
  public:
    static Ref<RateController> instance;
    static constexpr const char* HasRateKey = "HasRateKey";
    static constexpr const char* RateLevelKey = "RateLevelKey";
    Ref<RatePopup> ratePopup;

    /// The flag under "HasRateKey" (1 once the rate button was pressed). Main thread.
    static bool HasRate();
    static void SetHasRate(bool v);
    /// The threshold (current level − 1) at which the popup was last shown.
    static int RateLevel();
    static void SetRateLevel(int v);

    void Awake() override;
    void OnDestroy() override;
    /// Reads the current level number (LevelFlow); shows the popup 0.25 s later when due.
    void CheckRateStatus();
    /// Opens ratePopup 0.25 s from now (a routine on this component).
    void ShowRatePopup();
};

} // namespace lq
