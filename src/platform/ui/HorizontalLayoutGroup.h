#pragma once
#include "platform/ui/LayoutGroup.h"

namespace lq {

/// Lines the children up from the left, `spacing` apart, each keeping its own width. With
/// childControlHeight and childForceExpandHeight a child spans the inner height; otherwise it keeps
/// its height and sits by childAlignment. The row as a whole sits by childAlignment when the rect
/// is wider than it.
class HorizontalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlHeight = true;
    bool childForceExpandHeight = true;

    void SetLayout() override;
    Vector2 PreferredSize() const override;

  protected:
    void AppendSignature(std::vector<float>& out) const override;
};

} // namespace lq
