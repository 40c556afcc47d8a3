#include "platform/render/PolylineRenderer.h"

namespace lq {
void PolylineRenderer::SetPositionCount(int n) { points.resize(size_t(std::max(0, n))); }
void PolylineRenderer::SetPosition(int i, Vector3 p) {
    if (i >= 0 && i < positionCount()) points[size_t(i)] = p;
}
Vector3 PolylineRenderer::GetPosition(int i) const {
    return (i >= 0 && i < positionCount()) ? points[size_t(i)] : Vector3{};
}
std::vector<Vector2> PolylineRenderer::WorldPoints() const { return {}; }
bool PolylineRenderer::drawVisible() const { return isActiveAndEnabled() && points.size() >= 2; }
void PolylineRenderer::Draw(DrawContext&) {}
} // namespace lq
