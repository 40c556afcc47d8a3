/*
 * Registers the trap base type; a static flag lets repeated requests through while only the first
 * one registers.
 */
#include "level/TrapGame.h"

#include "platform/reflect/Reflect.h"

namespace lq {

void TrapGame::ReflectBase() {
    static bool done = false;
    if (done) return;
    done = true;
    Reflect<TrapGame>("TrapGame").field("targetTrue", &TrapGame::targetTrue);
}

LQ_REFLECT(TrapGame) {
    TrapGame::ReflectBase();
}

} // namespace lq
