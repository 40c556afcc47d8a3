#pragma once
#include <string>

namespace lq {

/// Opens a web page in the desktop's browser. Only absolute http and https URLs with a host and no
/// spaces or control characters are accepted; anything else is refused with an error line. An
/// accepted URL is always recorded (LastOpenedURL); it is handed to xdg-open only when setting
/// url.open is true (default: true when a desktop session exists). Returns whether it was accepted.
bool OpenURL(const std::string& url);

/// The check OpenURL applies.
bool IsOpenableURL(const std::string& url);
/// The last URL OpenURL accepted ("" if none) and how many it accepted in this run.
std::string LastOpenedURL();
int OpenedURLCount();
/// Forgets the record (tests).
void ResetOpenedURLs();

} // namespace lq
