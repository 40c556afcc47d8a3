#pragma once
#include <string>
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// Each time it is enabled, sets `nameAnim[i]` once (not looping) on `Chay[i]`.
class SetAnimationLv68 : public Component {
  public:
    std::vector<Ref<SkeletonAnimation>> Chay;
    std::vector<std::string> nameAnim;

    void OnEnable() override;
};

} // namespace lq
