#pragma once
#include "platform/ui/LayoutGroup.h"

namespace lq {

/// Stacks the children from the top, `spacing` apart, each keeping its own height. With
/// childControlWidth and childForceExpandWidth a child spans the inner width; otherwise it keeps
/// its width and sits by childAlignment. The stack as a whole sits by childAlignment when the rect
/// is taller than it.
class VerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlWidth = true;
    bool childForceExpandWidth = true;

    void SetLayout() override;
    Vector2 PreferredSize() const override;

  protected:
    void AppendSignature(std::vector<float>& out) const override;
};

} // namespace lq
