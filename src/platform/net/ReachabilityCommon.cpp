// The setting net.reachable and its answers, the same on every platform; how a platform looks at the
// machine itself (HasUsableInterface) is in Reachability.cpp (the desktop's interfaces) and
// ReachabilityWeb.cpp (the page's navigator.onLine).
#include "platform/net/Reachability.h"

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

namespace lq {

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
