#include "platform/net/Reachability.h"

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace lq {

bool Reachability::HasUsableInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = a->ifa_flags;
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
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
