/*
 * Reports a dependency status chosen by a setting instead of examining the system. The setting's
 * text is compared with the name of each status in kAll, and the result completes a task on a
 * shared worker thread. Text that matches no name is logged and treated as UnavailableOther.
 */
#include "platform/services/ServicePlatform.h"

#include "platform/core/Log.h"
#include "platform/services/WorkerThread.h"
#include "platform/storage/Settings.h"

namespace lq {
namespace {
// A status left out of this list would not be recognised in the setting, even if it has a name
// below.
constexpr DependencyStatus kAll[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdaterequired,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableOther,
};

WorkerThread& Worker() {
    // Created on first use, with thread-safe initialisation, and kept until the program exits.
    static WorkerThread worker("Service platform");
    return worker;
}
} // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    return "?";
}

TaskOf<DependencyStatus> ServicePlatform::CheckAndFixDependenciesAsync() {
    std::string name = Settings::GetString("services.dependency", "Available");
    // Stays in force when nothing matches. The comparison is exact, so "available" in lower case
    // ends up here.
    DependencyStatus status = DependencyStatus::UnavailableOther;
    bool known = false;
    for (DependencyStatus s : kAll)
        if (name == DependencyStatusName(s)) status = s, known = true;
    if (!known)
        Log::Error("Setting services.dependency: unknown status '" + name + "'; using UnavailableOther");
    TaskOf<DependencyStatus> task;
    Worker().Post([task, status]() mutable { task.Complete(status); });
    return task;
}

} // namespace lq
