#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace lq {

/// Sets the scale factor of the Canvas beside it every frame.
/// ConstantPixelSize: `scaleFactor`. ScaleWithScreenSize: the layout is made for
/// `referenceResolution`; MatchWidthOrHeight blends the width ratio and the height ratio in log
/// space (0 = match width, 1 = match height, 0.5 = their geometric mean); Expand takes the smaller
/// ratio (everything fits), Shrink the larger.
class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0..1.
    float matchWidthOrHeight = 0;

    /// Canvas units → pixels for a screen of `screen` pixels.
    float ScaleFor(Vector2 screen) const;
    /// scale = 2^lerp(log2(w/refW), log2(h/refH), match).
    static float MatchScale(Vector2 screen, Vector2 reference, float match);
};

} // namespace lq
