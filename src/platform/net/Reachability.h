#pragma once

namespace lq {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// Whether the device has a network at all (not whether a given server answers). Setting
/// net.reachable forces the answer: auto (default), lan, carrier or none.
class Reachability {
  public:
    static NetworkReachability Current();
    static bool IsReachable() { return Current() != NetworkReachability::NotReachable; }
    /// auto mode's look at the machine: a non-loopback interface that is up and has an address.
    static bool HasUsableInterface();
};

} // namespace lq
