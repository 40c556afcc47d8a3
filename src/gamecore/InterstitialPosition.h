#pragma once

namespace lq {

/// The moment at which a caller asks for an interstitial. Only logged; pacing ignores it.
enum class InterstitialPosition : int {
    LoadLevel = 0,
    NextButtonClick = 1,
    ShowWinPopup = 2,
    BackButtonClick = 3,
    BackToMainMenu = 4,
    ShowLosePopup = 5,
};

} // namespace lq
