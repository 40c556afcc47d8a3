// In the browser the page knows whether the device is online (navigator.onLine); the setting
// net.reachable overrides it as on the desktop.
#include "platform/net/Reachability.h"

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

#include <emscripten.h>

namespace lq {

bool Reachability::HasUsableInterface() {
    // clang-format off
    return MAIN_THREAD_EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
    // clang-format on
}

NetworkReachability Reachability::Current() {
    std::string mode = Settings::GetString("net.reachable", "auto");
    if (mode == "none" || mode == "false") return NetworkReachability::NotReachable;
    if (mode == "lan" || mode == "true") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (mode == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (mode != "auto") Log::Error("Setting net.reachable: '" + mode + "' is not auto, lan, carrier or none");
    return HasUsableInterface() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                : NetworkReachability::NotReachable;
}

} // namespace lq
