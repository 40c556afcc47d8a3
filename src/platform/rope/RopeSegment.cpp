#include "platform/rope/RopeSegment.h"

#include "platform/core/Scene.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(RopeSegment) {
    Reflect<RopeSegment>("RopeSegment")
        .field("front", RopeSegment::frontField())
        .field("back", RopeSegment::backField())
        .field("wrapSign", &RopeSegment::wrapSign)
        .field("ownsAnchor", &RopeSegment::ownsAnchor);
}

Vector3 RopePoint::position() const {
    if (GameObject* go = attached_.get()) last_ = go->transform()->position();
    return last_;
}

void RopePoint::SetAttached(GameObject* go) {
    attached_ = go;
    if (go) last_ = go->transform()->position();
}

void RopeSegment::OnDestroy() {
    // A bend's anchor lives under the obstacle it wraps; without its segment it is litter.
    if (ownsAnchor)
        if (GameObject* anchor = front_.attachedTo(); anchor && !anchor->IsDestroying())
            Scene::Destroy(anchor);
}

} // namespace lq
