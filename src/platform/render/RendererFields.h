#pragma once
// The fields every renderer component shares, for their registrations (render and anim modules).
#include "platform/reflect/Reflect.h"
#include "platform/render/Renderer.h"

namespace lq {

template <class T> Reflect<T>& ReflectRendererFields(Reflect<T>& r) {
    return r.field("sortingLayerName", static_cast<std::string T::*>(&Renderer::sortingLayerName))
        .field("sortingOrder", static_cast<int T::*>(&Renderer::sortingOrder))
        .field("material", static_cast<std::shared_ptr<Material> T::*>(&Renderer::sharedMaterial));
}

} // namespace lq
