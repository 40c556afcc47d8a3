/*
 * Shared behaviour for graphics: the pixel scale and tinted colour used while painting, tween
 * starters, and the default hit test. Component lookups run afresh on each call, so no pointer to
 * the rect or canvas is kept here.
 */
#include "platform/ui/Graphic.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTweens.h"

namespace lq {

// Maps the rect's local origin and the point one unit above it to pixels and returns their
// distance. An overlay rect at world scale 2 gives 2.
float UiPaint::PixelScale(const RectTransform& rt) const {
    // Measured along the rect's own vertical axis so scale and rotation both count.
    Matrix4x4 m = rt.transform()->localToWorldMatrix();
    Vector2 a = ToPixel(m.MultiplyPoint({0, 0, 0})), b = ToPixel(m.MultiplyPoint({0, 1, 0}));
    return (b - a).magnitude();
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

Color Graphic::DrawColor(float groupAlpha) const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * groupAlpha};
}

TweenRef Graphic::DOFade(float to, float duration) {
    return UiTweens::Fade(this, to, duration);
}

TweenRef Graphic::DOColor(Color to, float duration) {
    return UiTweens::Color(this, to, duration);
}

// All four edges count as hits, and a graphic without a RectTransform is never hit.
bool Graphic::HitTest(Vector2 local) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    Rect r = rt->rect();
    return local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax();
}

} // namespace lq
