/*
 * Multiplies the object's x and y scale by the screen ratio while that is below 1: at 1080x2400 by
 * 0.8.
 */
#include "game/ScaleLevelPlay.h"

#include "game/ScaleScreen.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(ScaleLevelPlay) {
    Reflect<ScaleLevelPlay>("ScaleLevelPlay");
}

void ScaleLevelPlay::Awake() {
    const float r = ScaleScreen::ScreenRatio();
    if (r >= 1) return;
    Vector3 s = transform()->localScale();
    transform()->SetLocalScale({r * s.x, r * s.y, 1});
}

} // namespace lq
