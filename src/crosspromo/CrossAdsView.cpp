/*
 * Registers the view's parts and tap handler under string names, and passes a tap on to the
 * listeners of OnClickCross.
 */
#include "crosspromo/CrossAdsView.h"

#include "platform/ui/Text.h"

namespace lq {

LQ_REFLECT(CrossAdsView) {
    Reflect<CrossAdsView>("CrossAdsView")
        .field("farther", &CrossAdsView::farther)
        .field("txtShowName", &CrossAdsView::txtShowName)
        .field("tv", &CrossAdsView::tv)
        .field("obcrossinstall", &CrossAdsView::obcrossinstall)
        .field("curveIn", &CrossAdsView::curveIn)
        .field("OnClickCross", &CrossAdsView::OnClickCross)
        .method("ClickCross", &CrossAdsView::ClickCross);
}

void CrossAdsView::ClickCross() {
    // Empty until the manager's first ShowCrossAds adds its listener, so an earlier tap does
    // nothing.
    if (!OnClickCross.empty()) OnClickCross.Invoke();
}

} // namespace lq
