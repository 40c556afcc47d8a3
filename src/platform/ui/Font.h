#pragma once
#include <memory>
#include <string>

#include "platform/render/Texture.h"
#include "platform/ui/UiTypes.h"

namespace lq {

/// The game's font (DejaVu Sans, regular and bold, from Resources::FontDir()) on SDL2_ttf, opened per pixel
/// size on demand. Text comes out white on clear so colour is a vertex tint. Main thread only.
class Font {
  public:
    struct Layout {
        /// Wrap at this width in pixels (0: no wrapping, lines only at '\n').
        int wrapWidth = 0;
        /// Horizontal alignment of lines inside the block (only the column of the anchor counts).
        TextAnchor alignment = TextAnchor::UpperLeft;
        float lineSpacing = 1.0f;
    };

    /// The text rasterised at `pixelSize`; null for empty text or when the font cannot be opened
    /// (logged once).
    static std::shared_ptr<Texture> Render(const std::string& utf8, int pixelSize, bool bold,
                                           const Layout& layout);
    /// Size in pixels that Render would produce.
    static Vector2 Measure(const std::string& utf8, int pixelSize, bool bold, const Layout& layout);
    /// Whether the font files can be opened.
    static bool Available();
};

} // namespace lq
