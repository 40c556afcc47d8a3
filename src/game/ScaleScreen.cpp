/*
 * Derives one factor from the screen size and multiplies it once, in Awake, into the scale the
 * object already has.
 */
#include "game/ScaleScreen.h"

#include "platform/reflect/Reflect.h"
#include "platform/render/Screen.h"

namespace lq {

LQ_REFLECT(ScaleScreen) {
    Reflect<ScaleScreen>("ScaleScreen");
}

float ScaleScreen::ScreenRatio() {
    const int h = Screen::height();
    // A screen without height gives the neutral factor 1 instead of a division by zero.
    if (h <= 0) return 1.0f;
    return (float(Screen::width()) / float(h)) / 0.5625f;
}

void ScaleScreen::Awake() {
    const float r = ScreenRatio();
    Vector3 s = transform()->localScale();
    transform()->SetLocalScale({r * s.x, r * s.y, 1});
}

} // namespace lq
