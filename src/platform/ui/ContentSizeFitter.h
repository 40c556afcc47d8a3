#pragma once
#include "platform/core/Component.h"

namespace lq {

/// Sizes its rect to what its content needs: the layout group beside it, else the Text beside it.
/// Runs in the UI pass before the layout groups, innermost first.
class ContentSizeFitter : public Component {
  public:
    enum class FitMode { Unconstrained, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    /// Writes the rect's size now (without moving anything; the UI pass places it).
    void Fit();
};

} // namespace lq
