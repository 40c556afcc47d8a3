#pragma once
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Drawable.h"
#include "platform/render/Material.h"

namespace lq {

/// Base of the scene's renderer components: a Drawable placed by its object's transform, with a
/// sorting layer name, order in layer and a material.
class Renderer : public Component, public Drawable {
  public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    /// The configured material (shared with other renderers); null draws with "builtin/normal".
    std::shared_ptr<Material> sharedMaterial;

    /// This renderer's own material: a copy of the shared one made on first use, so changing it
    /// (for example its main texture) changes only this renderer.
    Material* material();
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// The material drawn with (own copy, shared, or the built-in normal one).
    const Material* drawMaterial() const;

    int sortingLayerValue() const;

    GameObject* drawObject() const override { return gameObject(); }
    bool drawVisible() const override { return isActiveAndEnabled(); }
    int drawSortingLayer() const override { return sortingLayerValue(); }
    int drawSortingOrder() const override { return sortingOrder; }
    float drawZ() const override;

  private:
    std::shared_ptr<Material> instance_;
    std::shared_ptr<Material> instanceOf_;
};

} // namespace lq
