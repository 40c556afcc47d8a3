// In the browser a fatal fault ends in the page's console with the browser's own stack trace; there
// are no signals to catch and no state folder to write a report into.
#include "platform/core/CrashReport.h"

namespace lq {

void CrashReport::Install(const std::string&, const std::string&) {}
void CrashReport::Uninstall() {}

} // namespace lq
