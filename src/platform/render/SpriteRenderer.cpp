/*
 * Draws a sprite with tint, flips and an optional fixed size, and works out the world rectangle it
 * covers. Draw and worldBounds both start from the transform's local-to-world matrix. The tweens
 * write straight into color, which Draw reads afresh each time, so a fade needs no other
 * notification.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RendererFields.h"

namespace lq {

// Only alpha moves, so the tint's red, green and blue stay free to change meanwhile. The count 1
// must match the single float read and written.
TweenRef SpriteRenderer::FadeTo(float alpha, float duration) {
    float end = alpha;
    return Tweens::To(
        this, 1, [this](float* out) { out[0] = color.a; }, [this](const float* in) { color.a = in[0]; }, &end,
        duration);
}

TweenRef SpriteRenderer::ColorTo(Color to, float duration) {
    float end[4] = {to.r, to.g, to.b, to.a};
    return Tweens::To(
        this, 4,
        [this](float* out) { out[0] = color.r, out[1] = color.g, out[2] = color.b, out[3] = color.a; },
        [this](const float* in) {
            color = {in[0], in[1], in[2], in[3]};
        },
        end, duration);
}

Rect SpriteRenderer::worldBounds() const {
    if (!sprite || !transform()) return {};
    Vector2 ws = sprite->worldSize();
    // Each axis falls back on its own: size (3, 0) on a 2 by 1 sprite gives 3 by 1.
    float w = size.x != 0 ? size.x : ws.x, h = size.y != 0 ? size.y : ws.y;
    float x0 = -sprite->pivot.x * w, y0 = -sprite->pivot.y * h;
    Matrix4x4 m = transform()->localToWorldMatrix();
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (Vector3 c : {Vector3{x0, y0}, Vector3{x0 + w, y0}, Vector3{x0 + w, y0 + h}, Vector3{x0, y0 + h}}) {
        // Corners are relative to the pivot, so flipping mirrors around it: with pivot x 0 and
        // width 2, the span 0..2 becomes -2..0.
        if (flipX) c.x = -c.x;
        if (flipY) c.y = -c.y;
        Vector3 p = m.MultiplyPoint(c);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool SpriteRenderer::drawVisible() const {
    return sprite && isActiveAndEnabled();
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (!sprite || color.a <= 0.0f) return;
    ctx.DrawSprite(*sprite, transform()->localToWorldMatrix(), color, flipX, flipY, drawMaterial(), size);
}

LQ_REFLECT(SpriteRenderer) {
    Reflect<SpriteRenderer> r("SpriteRenderer");
    r.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY)
        .field("size", &SpriteRenderer::size);
    ReflectRendererFields(r);
}

} // namespace lq
