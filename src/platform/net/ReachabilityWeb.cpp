// In the browser the page knows whether the device is online (navigator.onLine); the setting
// net.reachable (ReachabilityCommon.cpp) overrides it as on the desktop.
#include "platform/net/Reachability.h"

#include <emscripten.h>

namespace lq {

bool Reachability::HasUsableInterface() {
    // clang-format off
    return MAIN_THREAD_EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
    // clang-format on
}

} // namespace lq
