#pragma once
#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// A slot in a result popup where the promotion view appears.
class CrossAdsEvent : public Component {
  public:
    /// The slot's rectangle; set in the scene.
    Ref<RectTransform> container;
    /// Hands the slot to the bridge; the view is revealed 0.5 s later when a video is cached.
    void ShowCrossAds();
    void HideCrossAds();
};

} // namespace lq
