#include "platform/render/Camera.h"

#include "platform/render/RenderTexture.h"

namespace lq {
namespace {
uint64_t g_cameraOrder = 1;
}
Camera::Camera() : order_(g_cameraOrder++) {}
Camera::~Camera() = default;
Camera* Camera::main() { return nullptr; }
std::vector<Camera*> Camera::allCameras() { return {}; }
Rect Camera::pixelRect() const { return Rect(0, 0, 540, 960); }
int Camera::pixelWidth() const { return 540; }
int Camera::pixelHeight() const { return 960; }
float Camera::aspect() const { return 0.5625f; }
float Camera::pixelsPerUnit() const { return 60; }
Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return s; }
Vector3 Camera::WorldToScreenPoint(Vector3 w) const { return w; }
Vector3 Camera::ViewportToWorldPoint(Vector3 v) const { return v; }
Vector3 Camera::WorldToViewportPoint(Vector3 w) const { return w; }
void Camera::Render() {}
} // namespace lq
