#include "platform/render/PolylineRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/DrawContext.h"
#include "platform/render/RendererFields.h"

namespace lq {

void PolylineRenderer::SetPositionCount(int n) {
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
    out.reserve(points.size() + 1);
    if (useWorldSpace || !transform()) {
        for (auto& p : points)
            out.push_back(p.xy());
    } else {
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
    if (loop && pts.size() > 2) pts.push_back(pts.front());
    const Material* m = drawMaterial();
    Color c{color.r * m->color.r, color.g * m->color.g, color.b * m->color.b, color.a * m->color.a};
    if (c.a <= 0) return;
    ctx.DrawStrip(pts, startWidth, endWidth, c, c, m->mainTexture.get(), 0.0f, DrawSpace::World);
}

LQ_REFLECT(PolylineRenderer) {
    Reflect<PolylineRenderer> r("PolylineRenderer");
    r.field("points", &PolylineRenderer::points)
        .field("startWidth", &PolylineRenderer::startWidth)
        .field("endWidth", &PolylineRenderer::endWidth)
        .field("color", &PolylineRenderer::color)
        .field("useWorldSpace", &PolylineRenderer::useWorldSpace)
        .field("loop", &PolylineRenderer::loop);
    ReflectRendererFields(r);
}

} // namespace lq
