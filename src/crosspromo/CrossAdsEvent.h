#pragma once
#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// A slot in a result popup where the promotion view appears.
class CrossAdsEvent : public Component {
public:
    Ref<RectTransform> container;
    void ShowCrossAds();
    void HideCrossAds();
};

} // namespace lq
