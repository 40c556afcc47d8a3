#pragma once
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Resources.h"
#include "platform/render/Texture.h"

namespace lq {

enum class RenderStyle { Normal, Outline };

/// How a renderer draws: its style, tint and (for meshes and polylines) the main texture.
/// Assets: "builtin/normal", "builtin/outline", or a small JSON file such as "materials/arm.json":
/// {"style": "Outline", "color": "#ffffff", "outlineColor": "#ffe14d", "outlineWidth": 0.06,
///  "mainTexture": "sprites/hero/arm_normal.svg", "mainTextureScale": [1, 1]}.
/// Shared between users; renderers that change it per object take their own copy (Clone).
class Material : public Asset {
  public:
    RenderStyle style = RenderStyle::Normal;
    /// Multiplied into every vertex colour.
    Color color = Color::white();
    Color outlineColor{1.0f, 0.9f, 0.3f, 1.0f};
    /// Outline thickness in world units (0.05 ≈ 3 px at 60 px per unit).
    float outlineWidth = 0.05f;
    /// Texture of meshes and polylines (sprites bring their own). Swappable at any time.
    std::shared_ptr<Texture> mainTexture;
    /// Tiling: how many texture repeats per texture-aspect length along a strip.
    Vector2 mainTextureScale{1, 1};

    std::shared_ptr<Material> Clone() const;
    /// The built-in materials ("builtin/normal", "builtin/outline"); null for other names.
    static std::shared_ptr<Material> Builtin(const std::string& name);
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, std::string& error);
};

} // namespace lq
