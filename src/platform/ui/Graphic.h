#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/DrawContext.h"
#include "platform/tween/Tween.h"

namespace lq {

class Canvas;
class RectTransform;

/// What a graphic needs while its canvas draws it.
struct UiPaint {
    DrawContext& ctx;
    /// Screen for overlay canvases (their world space is screen pixels), World otherwise.
    DrawSpace space;
    /// Product of the CanvasGroup alphas above the graphic.
    float groupAlpha = 1;
    /// Pixels of the current target (origin bottom-left) for a world point of the canvas.
    Vector2 ToPixel(Vector3 world) const {
        return space == DrawSpace::Screen ? world.xy() : ctx.WorldToPixel(world);
    }
    /// Pixels per canvas unit along `rt`'s height (how big text and borders come out).
    float PixelScale(const RectTransform& rt) const;
};

/// Base of everything a canvas draws (Image, RawImage, Text): a colour, whether presses may hit it,
/// and its rectangle. Inactive or disabled graphics neither draw nor receive presses.
class Graphic : public Component {
  public:
    Color color = Color::white();
    /// Presses hit this graphic (and go to the handlers on it or above it).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    /// Colour as drawn: color × the button tint × the group alpha.
    Color DrawColor(float groupAlpha) const;
    /// A multiplier set by a Button's colour transition (runtime only, not saved).
    void SetTint(Color c) { tint_ = c; }
    Color tint() const { return tint_; }

    /// Tweens color.a to `to` over `duration` seconds (default ease); killed with Tweens::Kill(this).
    TweenRef DOFade(float to, float duration);
    TweenRef DOColor(Color to, float duration);

    /// Whether a point in this graphic's local space hits it (default: inside the rect).
    virtual bool HitTest(Vector2 local) const;
    /// Emits the graphic. Called by its canvas in hierarchy order.
    virtual void Paint(UiPaint& paint) = 0;

  private:
    Color tint_ = Color::white();
};

/// The fields every graphic shares, for their registrations (registration order across files is
/// not fixed, so graphics list these instead of naming a reflected base). Every graphic's table
/// therefore opens alike (Image, Text, RawImage: the type, these fields, then its own); that likeness
/// is the shape of a reflection table, not logic to share.
template <class T> Reflect<T>& ReflectGraphicFields(Reflect<T>& r) {
    return r.field("color", static_cast<Color T::*>(&Graphic::color))
        .field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
}

} // namespace lq
