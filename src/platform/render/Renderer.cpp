#include "platform/render/Renderer.h"

#include "platform/render/SortingLayer.h"

namespace lq {
Material* Renderer::material() {
    if (!instance_) instance_ = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
    return instance_.get();
}
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    sharedMaterial = std::move(m);
    instance_.reset();
}
const Material* Renderer::drawMaterial() const { return instance_ ? instance_.get() : sharedMaterial.get(); }
int Renderer::sortingLayerValue() const { return SortingLayer::GetLayerValueFromName(sortingLayerName); }
float Renderer::drawZ() const { return transform() ? transform()->position().z : 0.0f; }
} // namespace lq
