/*
 * Forwards a slot's show and hide requests to the bridge, looked up anew on each call; with no
 * bridge in the scene both do nothing.
 */
#include "services/CrossAdsEvent.h"

#include "platform/reflect/Reflect.h"
#include "platform/ui/RectTransform.h"
#include "services/Bridge.h"

namespace lq {

LQ_REFLECT(CrossAdsEvent) {
    Reflect<CrossAdsEvent>("CrossAdsEvent")
        .field("container", &CrossAdsEvent::container)
        .method("ShowCrossAds", &CrossAdsEvent::ShowCrossAds)
        .method("HideCrossAds", &CrossAdsEvent::HideCrossAds);
}

void CrossAdsEvent::ShowCrossAds() {
    if (Bridge* b = Bridge::instance()) b->ShowCrossAds(container, 0.5f);
}

void CrossAdsEvent::HideCrossAds() {
    if (Bridge* b = Bridge::instance()) b->HideCrossAds();
}

} // namespace lq
