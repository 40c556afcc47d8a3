#pragma once
#include <memory>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/UiTypes.h"

namespace lq {

class Texture;

/// A text label in the game's font (UTF-8), placed in its rectangle by `alignment`. fontSize is in
/// canvas units; the glyphs are rasterised at the pixel size they come out on screen and cached
/// until text, size or layout change (colour and alpha changes cost nothing).
class Text : public Graphic {
  public:
    enum class Overflow { Wrap, Overflow };

    std::string text;
    int fontSize = 14;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    /// Wrap: break lines at the rect's width. Overflow: one line per '\n', however long.
    Overflow horizontalOverflow = Overflow::Wrap;

    /// Size of the text block in canvas units (wrapped at the rect's width when wrapping).
    Vector2 PreferredSize() const;

    void Paint(UiPaint& paint) override;

  private:
    std::shared_ptr<Texture> cache_;
    std::string cacheText_;
    int cachePx_ = 0, cacheWrap_ = 0;
    bool cacheBold_ = false;
    TextAnchor cacheAlign_ = TextAnchor::UpperLeft;
    float cacheSpacing_ = 1;
};

} // namespace lq
