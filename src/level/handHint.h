#pragma once
#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The hint hand: draws the level's solution path (its children, in order) as a thin line; in
/// hint-recording mode it records a path instead, as new child objects.
class handHint : public Component {
  public:
    Ref<PolylineRenderer> lineme;
    /// True in playable templates (the path is the children); false while recording.
    bool CheckHint = true;
    Ref<Transform> PosTarGet;
    Vector3 PosTarGetSave{};

    void Start() override;
    /// Copies a polyline (the arm's), reversed, into the hint; its first point becomes the target's
    /// position taken at start, and one child object is created per point.
    void AddLine(PolylineRenderer* pos);
};

} // namespace lq
