/*
 * Sets CheckSound3 on the linked LevelSound each time the component is enabled, and never clears
 * it here.
 */
#include "traps/GoiAmThuaThree.h"

#include "level/LevelSound.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(GoiAmThuaThree) {
    Reflect<GoiAmThuaThree>("GoiAmThuaThree").field("amthanh", &GoiAmThuaThree::amthanh);
}

void GoiAmThuaThree::OnEnable() {
    if (amthanh) amthanh->CheckSound3 = true;
}

} // namespace lq
