#pragma once
#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace lq {

class CanvasGroup;
class Graphic;

/// Tweens of UI opacity and colour on the tweening library (game time, default ease OutQuad).
/// Each tween's target is the component, so Tweens::Kill(component) ends it and it ends silently
/// when the component is destroyed. The start value is read when the tween begins.
class UiTweens {
  public:
    static TweenRef Fade(CanvasGroup* group, float to, float duration);
    /// Any graphic's colour alpha (Image, Text, RawImage).
    static TweenRef Fade(Graphic* graphic, float to, float duration);
    static TweenRef Color(Graphic* graphic, lq::Color to, float duration);
};

} // namespace lq
