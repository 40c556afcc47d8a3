#pragma once
#include "platform/core/GameObject.h"

namespace lq {

class RatePopup;

/// Asks for a rating at three points of progress.
class RateController : public Component {
public:
    static Ref<RateController> instance;
    static constexpr const char* HasRateKey = "HasRateKey";
    static constexpr const char* RateLevelKey = "RateLevelKey";
    Ref<RatePopup> ratePopup;

    static bool HasRate();
    static void SetHasRate(bool v);
    static int RateLevel();
    static void SetRateLevel(int v);

    void Awake() override;
    void CheckRateStatus();
    void ShowRatePopup();
};

} // namespace lq
