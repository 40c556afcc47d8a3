#pragma once
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The kitchen fish: bobs for ever between its start height (upside down) and `y` (facing up),
/// 2 s each way. Rising past `mocShowUp[i]` enables `boxx[i]`; sinking past `mocShowDow[i]`
/// disables it again.
class CaLv2 : public Component {
  public:
    float y = 0.114f;
    float delaymove = 0;
    float yStart = 0;
    bool contac = false;
    std::vector<float> mocShowUp;
    std::vector<float> mocShowDow;
    std::vector<Ref<Collider>> boxx;

    void Start() override;
    void Update() override;
    /// One leg of the movement; its completion starts the next.
    void Move();
};

} // namespace lq
