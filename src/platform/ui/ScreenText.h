#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/core/Math.h"

namespace lq {

class DrawContext;
class Texture;

/// Single lines of text that a self-drawn overlay (the stand-in ad, the quit question) draws centred
/// on a screen point. Each text is rendered once per size and weight and kept; past `limit`
/// different ones (a countdown makes a new text every second) the kept ones are dropped and made
/// again as needed. Main thread only.
class ScreenText {
  public:
    explicit ScreenText(std::size_t limit = 64) : limit_(limit) {}

    /// Draws `text` in screen pixels (origin bottom-left) centred on `centre`; nothing when no font
    /// could be loaded.
    void Draw(DrawContext& ctx, const std::string& text, int pixelSize, bool bold, Vector2 centre,
              Color color);

  private:
    std::size_t limit_;
    std::map<std::tuple<std::string, int, bool>, std::shared_ptr<Texture>> cache_;
};

} // namespace lq
