#include "platform/render/Window.h"

namespace lq {
std::unique_ptr<Window> Window::Create(const Options&, std::string* error) {
    if (error) *error = "not built yet";
    return nullptr;
}
std::unique_ptr<Window> Window::CreateHeadless(int, int, std::string* error) {
    if (error) *error = "not built yet";
    return nullptr;
}
Window::~Window() = default;
Window* Window::Current() { return nullptr; }
Window* Window::Device() { return nullptr; }
void Window::PumpEvents() {}
int Window::AddEventListener(EventListener l) {
    listeners_.emplace_back(nextListener_, std::move(l));
    return nextListener_++;
}
void Window::RemoveEventListener(int) {}
void Window::SetFullscreen(bool on) { fullscreen_ = on; }
void Window::SetHeadlessSize(int, int) {}
int Window::outputWidth() const { return 540; }
int Window::outputHeight() const { return 960; }
Rect Window::gameViewport() const { return Rect(0, 0, 540, 960); }
Vector2 Window::WindowToScreen(float x, float y) const { return {x, 960 - y}; }
void Window::BeginFrame() {}
void Window::Present() {}
bool Window::ReadPixels(Rect, TextureFormat, std::vector<uint8_t>&) { return false; }
bool Window::SavePng(const std::string&) { return false; }
std::shared_ptr<Texture> Window::Capture() { return nullptr; }
void Window::Register() {}
} // namespace lq
