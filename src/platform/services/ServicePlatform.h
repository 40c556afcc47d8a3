#pragma once
#include "platform/services/Task.h"

#include <string>

namespace lq {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

/// The hosted services' dependency check. Nothing is missing on the desktop, so the result is
/// Available unless setting services.dependency names another status (tests of the failure path).
class ServicePlatform {
  public:
    /// Completes on a worker thread with the status.
    static TaskOf<DependencyStatus> CheckAndFixDependenciesAsync();
};

} // namespace lq
