#pragma once
#include "platform/Forward.h"
#include "platform/core/AnimationCurve.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

namespace lq {

/// The promotion view (template "CrossAds"): its parts and its tap. The cross-promotion manager
/// creates one and moves it from popup slot to popup slot.
class CrossAdsView : public Component {
  public:
    Ref<Transform> farther;
    /// The promoted game's name, or "Connect Internet!".
    Ref<Text> txtShowName;
    /// The video screen: a UI image showing the video texture and a group alpha for the fade-in.
    Ref<GameObject> tv;
    /// The install badge, shown with the video.
    Ref<GameObject> obcrossinstall;
    /// Ease of the video screen's scale-in (0 → 1 over 0.35 s).
    AnimationCurve curveIn;
    /// Run when the view is tapped; the manager adds its LoadLinkGame here.
    UiEvent OnClickCross;

    /// The view's tap control calls it: runs OnClickCross when it holds anything.
    void ClickCross();
};

} // namespace lq
