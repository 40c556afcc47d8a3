#include "platform/render/MeshRenderer.h"

namespace lq {
bool MeshRenderer::drawVisible() const { return isActiveAndEnabled(); }
void MeshRenderer::Draw(DrawContext&) {}
} // namespace lq
