/*
 * Supplies a renderer's material, layer value and depth. material() clones the shared material and
 * remembers its source, so assigning another sharedMaterial makes the copy stale: drawMaterial
 * ignores it and the next material() call replaces it.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Transform.h"
#include "platform/render/SortingLayer.h"

namespace lq {

Material* Renderer::material() {
    if (!instance_ || instanceOf_ != sharedMaterial) {
        instance_ = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
        instanceOf_ = sharedMaterial;
    }
    return instance_.get();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    // Setting the same material again also drops the copy and its changes.
    sharedMaterial = std::move(m);
    instance_.reset();
    instanceOf_.reset();
}

const Material* Renderer::drawMaterial() const {
    if (instance_ && instanceOf_ == sharedMaterial) return instance_.get();
    if (sharedMaterial) return sharedMaterial.get();
    static const Material normal;
    return &normal;
}

int Renderer::sortingLayerValue() const {
    return SortingLayer::GetLayerValueFromName(sortingLayerName);
}

float Renderer::drawZ() const {
    return transform() ? transform()->position().z : 0.0f;
}

} // namespace lq
