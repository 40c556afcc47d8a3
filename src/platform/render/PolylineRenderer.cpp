/*
 * Keeps an editable list of points and draws it as one strip. Draw takes the points through
 * WorldPoints, closes the loop if asked, multiplies the line's colour by the material's and picks
 * the texture repeat length before calling DrawStrip.
 */
#include "platform/render/PolylineRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Material.h"
#include "platform/render/RendererFields.h"
#include "platform/render/Texture.h"

namespace lq {

void PolylineRenderer::SetPositionCount(int n) {
    // Negative counts become 0 first, because casting one to size_t would request an enormous
    // vector.
    points.resize(size_t(std::max(0, n)));
}

void PolylineRenderer::SetPosition(int i, Vector3 p) {
    if (i >= 0 && i < positionCount()) points[size_t(i)] = p;
}

Vector3 PolylineRenderer::GetPosition(int i) const {
    return (i >= 0 && i < positionCount()) ? points[size_t(i)] : Vector3{};
}

std::vector<Vector2> PolylineRenderer::WorldPoints() const {
    std::vector<Vector2> out;
    // The spare slot is for the closing point that Draw may append.
    out.reserve(points.size() + 1);
    if (useWorldSpace || !transform()) {
        for (auto& p : points)
            out.push_back(p.xy());
    } else {
        // Points are transformed with their z and flattened afterwards, so a rotated object's
        // depth still affects x and y.
        Matrix4x4 m = transform()->localToWorldMatrix();
        for (auto& p : points)
            out.push_back(m.MultiplyPoint(p).xy());
    }
    return out;
}

bool PolylineRenderer::drawVisible() const {
    return points.size() >= 2 && isActiveAndEnabled();
}

void PolylineRenderer::Draw(DrawContext& ctx) {
    auto pts = WorldPoints();
    // Two points are not closed, since that would only retrace the same segment.
    if (loop && pts.size() > 2) pts.push_back(pts.front());
    const Material* m = drawMaterial();
    Color c{color.r * m->color.r, color.g * m->color.g, color.b * m->color.b, color.a * m->color.a};
    if (c.a <= 0) return;
    Texture* tex = m->mainTexture.get();
    float tile = 0.0f;
    if (textureMode == TextureMode::Tile && tex && tex->height() > 0) {
        const float repeats = m->mainTextureScale.x > 0 ? m->mainTextureScale.x : 1.0f;
        // Only startWidth sets the repeat, even on a tapering line: 0.1 with a 300×100 texture
        // gives 0.3 units, and a scale of 3 gives 0.1.
        tile = startWidth * float(tex->width()) / float(tex->height()) / repeats;
    }
    ctx.DrawStrip(pts, startWidth, endWidth, c, c, tex, tile, DrawSpace::World);
}

LQ_REFLECT(PolylineRenderer) {
    ReflectEnum<PolylineRenderer::TextureMode>({{"Stretch", int(PolylineRenderer::TextureMode::Stretch)},
                                                {"Tile", int(PolylineRenderer::TextureMode::Tile)}});
    Reflect<PolylineRenderer> r("PolylineRenderer");
    r.field("points", &PolylineRenderer::points)
        .field("startWidth", &PolylineRenderer::startWidth)
        .field("endWidth", &PolylineRenderer::endWidth)
        .field("color", &PolylineRenderer::color)
        .field("useWorldSpace", &PolylineRenderer::useWorldSpace)
        .field("loop", &PolylineRenderer::loop)
        .field("textureMode", &PolylineRenderer::textureMode);
    ReflectRendererFields(r);
}

} // namespace lq
