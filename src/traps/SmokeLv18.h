#pragma once
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// A smoke cloud that switches its guarded colliders off while shown (on, when `DaoChieu`). Starts
/// clear; first switch after `timeOffStart`, later ones every `duration` + 0.2 s. A level may give
/// the shown and clear spells their own waits; left negative, each is `duration`.
class SmokeLv18 : public Component {
  public:
    Ref<SpriteRenderer> DenBao;
    Ref<Collider> boxNvp;
    std::vector<Ref<Collider>> listBoxNvp;
    bool contac = false;
    float duration = 3;
    float timeOffStart = 4;
    bool DaoChieu = false;
    float timeShown = -1; ///< wait while the smoke is shown before it clears
    float timeClear = -1; ///< wait while clear before the next puff

    void Start() override;

    /// Switches to `model` (true = smoke shown): fade, then colliders and the next wait 0.2 s later.
    void battat(bool model);
    /// Waits `time` seconds, then flips the state.
    Routine ShowSuong(float time);
};

} // namespace lq
