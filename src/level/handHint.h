#pragma once
#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The hint hand: draws the level's solution path; in hint-recording mode it records one.
class handHint : public Component {
public:
    Ref<PolylineRenderer> lineme;
    bool CheckHint = true;
    Ref<Transform> PosTarGet;
    Vector3 PosTarGetSave{};

    void Start() override;
    /// Copies a polyline (the arm's), reversed, into the hint and creates the child points.
    void AddLine(PolylineRenderer* pos);
};

} // namespace lq
