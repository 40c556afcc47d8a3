#include "traps/BayChuotLV200.h"

#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

namespace lq {

LQ_REFLECT(BayChuotLV200) {
    Reflect<BayChuotLV200>("BayChuotLV200")
        .field("BayChuotOff", &BayChuotLV200::BayChuotOff)
        .field("sprSoSanh", &BayChuotLV200::sprSoSanh);
}

void BayChuotLV200::Start() {
    // Sprites are shared assets: the same resource path gives the same sprite.
    for (auto& r : BayChuotOff)
        if (r && r->sprite == sprSoSanh) r->gameObject()->SetActive(false);
}

} // namespace lq
