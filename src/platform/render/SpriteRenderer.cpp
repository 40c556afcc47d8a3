#include "platform/render/SpriteRenderer.h"

namespace lq {
TweenRef SpriteRenderer::FadeTo(float, float) { return {}; }
TweenRef SpriteRenderer::ColorTo(Color, float) { return {}; }
Rect SpriteRenderer::worldBounds() const { return {}; }
bool SpriteRenderer::drawVisible() const { return isActiveAndEnabled() && sprite; }
void SpriteRenderer::Draw(DrawContext&) {}
} // namespace lq
