#pragma once
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// A guard lamp whose light is a hazard while lit. Starts lit, flips every `timeDelay` + 0.2 s; the
/// light sprites fade over 1 s and `boxNvp` follows each flip 0.2 s late. A level may give the lit
/// and dark waits their own lengths and move the first switch; left negative, each is `timeDelay`.
class LampOnOff : public Component {
  public:
    std::vector<Ref<SpriteRenderer>> DenBao;
    Ref<Collider> boxNvp;
    float timeDelay = 3;
    bool contac = true;
    float timeFirst = -1; ///< wait before the first switch
    float timeLit = -1;   ///< wait while lit before going dark
    float timeDark = -1;  ///< wait while dark before lighting again

    void Start() override;

    /// Switches to `model` (true = lit): fade, then the collider and the next wait 0.2 s later.
    void battat(bool model);
    /// Waits `timeDelay` (or the state's own wait), then flips the state.
    Routine ShowSuong();

  private:
    bool switched_ = false;
};

} // namespace lq
