#pragma once
#include <string>

namespace lq {

/// The file side of the promotion video cache: downloads go into a temporary file beside their
/// cache file and are renamed into place only once complete and checked, so the cache never holds
/// half a video; temporaries left by a run that was killed mid-download are swept at the next start.
namespace VideoCache {

/// A fresh temporary name beside `path` (".cache4.mp4.tmp-PID-dlN" for ".../cache4.mp4"): the form
/// the app's atomic writer uses, so one sweep serves both; AtomicFile::Publish puts it in place.
std::string TemporaryFor(const std::string& path);

/// Removes the temporaries in `folder` (top level only) that no running program is writing: those
/// of another process id that has ended, and any older than a day. Returns how many went; one
/// information line says so when there were any.
int RemoveStaleTemporaries(const std::string& folder);

} // namespace VideoCache
} // namespace lq
