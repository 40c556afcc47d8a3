#include "platform/render/RenderTexture.h"

namespace lq {
RenderTexture* RenderTexture::active = nullptr;
RenderTexture::RenderTexture(int width, int height, int) : rtWidth_(width), rtHeight_(height) {}
RenderTexture::~RenderTexture() { Release(); }
bool RenderTexture::Create() { return false; }
void RenderTexture::Release() {}
SDL_Texture* RenderTexture::DeviceTexture(SDL_Renderer*) { return nullptr; }
void RenderTexture::ReleaseDevice() {}
} // namespace lq
