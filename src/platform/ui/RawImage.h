#pragma once
#include <memory>

#include "platform/ui/Graphic.h"

namespace lq {

class Texture;

/// A texture (a video frame, a render texture) stretched over its rectangle; `uvRect` picks the part
/// shown (0..1, origin top-left).
class RawImage : public Graphic {
  public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};

    void Paint(UiPaint& paint) override;
};

} // namespace lq
