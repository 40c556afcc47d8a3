#pragma once
#include <memory>

#include "platform/ui/Graphic.h"

namespace lq {

class Sprite;

/// A sprite stretched over its rectangle, tinted by `color` (a plain rectangle without a sprite).
/// Sliced draws the sprite's corners unscaled (`sliceBorder` source pixels wide on each side) and
/// stretches the edges and the centre between them.
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced };

    std::shared_ptr<Sprite> sprite;
    /// Written "imageType" in templates ("type" names the component there).
    Type type = Type::Simple;
    /// Fits the sprite inside the rect keeping its aspect ratio (Simple only), centred.
    bool preserveAspect = false;
    /// Border of a sliced sprite in sprite source pixels.
    float sliceBorder = 0;
    /// Canvas units per sprite source pixel for sliced borders and SetNativeSize.
    float pixelsPerUnitMultiplier = 1;

    /// Sizes the rect to the sprite's own size (source pixels × multiplier), keeping the anchors'
    /// centre. Nothing happens without a sprite.
    void SetNativeSize();

    void Paint(UiPaint& paint) override;
};

} // namespace lq
