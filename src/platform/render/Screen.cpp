#include "platform/render/Screen.h"

namespace lq {
int Screen::width() { return 540; }
int Screen::height() { return 960; }
bool Screen::fullScreen() { return false; }
void Screen::SetFullScreen(bool) {}
void Screen::SetSize(int, int) {}
} // namespace lq
