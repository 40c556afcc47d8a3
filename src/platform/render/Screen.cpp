/*
 * Answers size and full-screen queries from the current window, or from stored defaults without
 * one. SetSize changes only the stored size, so an open window is unaffected.
 */
#include "platform/render/Screen.h"

#include <algorithm>

#include "platform/render/Window.h"

namespace lq {

namespace {
int g_width = 540, g_height = 960;
} // namespace

int Screen::width() {
    Window* w = Window::Current();
    return w ? w->gameWidth() : g_width;
}

int Screen::height() {
    Window* w = Window::Current();
    return w ? w->gameHeight() : g_height;
}

bool Screen::fullScreen() {
    Window* w = Window::Current();
    return w && w->fullscreen();
}

void Screen::SetFullScreen(bool on) {
    if (Window* w = Window::Current()) w->SetFullscreen(on);
}

void Screen::SetSize(int width, int height) {
    // Zero and negative sizes become 1.
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}

} // namespace lq
