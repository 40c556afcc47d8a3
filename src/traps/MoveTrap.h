#pragma once
#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// Shuttles a trap between `pos1` and `pos2` (waiting `timeDelay` at each end, the traffic light
/// showing only while it moves), optionally spinning it and mirroring `objectScale` at each end.
/// Positions are written in the plane z = 0.
class MoveTrap : public Component {
  public:
    Ref<GameObject> pos1;
    Ref<GameObject> pos2;
    Ref<GameObject> target;
    float speed = 0;
    float timeDelay = 0;
    Ref<GameObject> trapMove;
    Ref<GameObject> trapRotate;
    bool contacRotate = false;
    bool contacMove = true;
    bool contacScale = false;
    Ref<GameObject> objectScale;
    int dir = 1;
    Ref<GameObject> traffiLight;

    void Start() override;
    void Update() override;

  private:
    void BeginMoving();
    void Reverse();
};

} // namespace lq
