#include "platform/render/DrawContext.h"

namespace lq {
struct DrawContext::Impl {};
DrawContext* DrawContext::Current() { return nullptr; }
DrawContext::DrawContext(SDL_Renderer*, const Camera* camera, int viewW, int viewH)
    : impl_(std::make_unique<Impl>()), camera_(camera), viewW_(viewW), viewH_(viewH) {}
DrawContext::~DrawContext() = default;
void DrawContext::Flush() {}
Vector2 DrawContext::WorldToPixel(Vector3 w) const { return {w.x, w.y}; }
void DrawContext::DrawTriangles(Texture*, const Vertex*, int, const int*, int, DrawSpace) {}
void DrawContext::DrawQuad(Texture*, const Vector3[4], Rect, Color, DrawSpace, const Material*) {}
void DrawContext::DrawSprite(Sprite&, const Matrix4x4&, Color, bool, bool, const Material*, Vector2) {}
void DrawContext::DrawSpriteQuad(Sprite&, const Vector3[4], Color, DrawSpace, const Material*) {}
void DrawContext::FillRect(Rect, Color, DrawSpace) {}
void DrawContext::DrawLine(Vector3, Vector3, float, Color, DrawSpace) {}
void DrawContext::DrawStrip(const std::vector<Vector2>&, float, float, Color, Color, Texture*, float, DrawSpace) {}
void DrawContext::PushClipRect(Rect) {}
void DrawContext::PopClipRect() {}
} // namespace lq
