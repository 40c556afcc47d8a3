#pragma once
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// The wait for a rewarded video: a loading view, an availability check once a second, and a
/// no-video view after five checks. With the bridge's "always available" answer it never opens.
class LoadingAdsPopup : public Component {
  public:
    Ref<GameObject> Loadding;
    Ref<GameObject> Novideo;
    int countCheck = 0;
    bool isOpen = false;

    void OnOpen();
    /// Starts the repeating check: one tick now, then one every second.
    void CheckVideoAds();
    void CheckAvailableVideoAds();
    void OnNovideoAvailible();
    void OnClose();

  private:
    Routine RepeatCheck();
    Routine delayClose();
    void StopCheck();
    RoutineHandle check_;
    bool checking_ = false;
};

} // namespace lq
