#pragma once
#include <memory>

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"

namespace lq {

/// Draws a sprite at its object's transform (any rotation and scale; negative scale flips), tinted
/// by `color` (alpha fades it).
class SpriteRenderer : public Renderer {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    /// Drawn size in world units before the transform's scale; (0, 0) = the sprite's own size.
    Vector2 size{0, 0};

    /// Tween of color.a to `alpha` over `duration` game seconds (ends with this renderer).
    TweenRef FadeTo(float alpha, float duration);
    TweenRef ColorTo(Color to, float duration);
    void SetAlpha(float a) { color.a = a; }

    /// World-space axis-aligned bounds of the drawn quad (empty without a sprite).
    Rect worldBounds() const;

    bool drawVisible() const override;
    void Draw(DrawContext& ctx) override;
};

} // namespace lq
