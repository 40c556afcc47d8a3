/*
 * Turns a screen size in pixels into a canvas scale, either a fixed factor or one taken from the
 * ratios of the screen to the reference resolution. Sizes or factors that are zero or negative
 * give 1, so the result stays usable as a divisor.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(CanvasScaler) {
    ReflectEnum<CanvasScaler::ScaleMode>({{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
    ReflectEnum<CanvasScaler::ScreenMatchMode>({{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}});
    Reflect<CanvasScaler>("CanvasScaler")
        .field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .field("scaleFactor", &CanvasScaler::scaleFactor)
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::MatchScale(Vector2 screen, Vector2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    // A 1600x600 screen against 800x600 gives logs 1 and 0; match 0.5 yields 2^0.5, about 1.41,
    // where a plain mean of the ratios would give 1.5.
    float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
    return std::pow(2.0f, Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(match)));
}

float CanvasScaler::ScaleFor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // Needed besides the check in MatchScale, because Expand and Shrink divide here directly.
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    case ScreenMatchMode::Shrink:
        return std::max(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    default:
        return MatchScale(screen, referenceResolution, matchWidthOrHeight);
    }
}

} // namespace lq
