/*
 * Keeps an off-screen picture in an SDL target texture that is made on demand. Create and every
 * other request for the texture go through DeviceTexture, which makes the target, replaces one
 * owned by another renderer and copies in newer CPU pixels. The target, its owner and its
 * TrackDeviceTexture entry are set and cleared together.
 */
#include "platform/render/RenderTexture.h"

#include "platform/core/Log.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/Window.h"

namespace lq {

using namespace render_internal;

RenderTexture* RenderTexture::active = nullptr;

// Sizes below 1 become 1, as SDL refuses to make a texture without width or height.
RenderTexture::RenderTexture(int width, int height, int)
    : rtWidth_(std::max(1, width)), rtHeight_(std::max(1, height)) {}

RenderTexture::~RenderTexture() {
    if (active == this) active = nullptr;
    RenderTexture::ReleaseDevice();
}

bool RenderTexture::Create() {
    Window* w = Window::Device();
    return w && DeviceTexture(w->sdlRenderer()) != nullptr;
}

void RenderTexture::Release() {
    ReleaseDevice();
}

SDL_Texture* RenderTexture::DeviceTexture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    // An SDL texture works only with the renderer that made it, so a change of renderer drops the
    // target and its picture.
    if (target_ && targetOwner_ != renderer) ReleaseDevice();
    if (!target_) {
        target_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, rtWidth_,
                                    rtHeight_);
        if (!target_) {
            Log::Error("cannot make a render texture " + std::to_string(rtWidth_) + "x" +
                       std::to_string(rtHeight_) + ": " + SDL_GetError());
            return nullptr;
        }
        targetOwner_ = renderer;
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_BLEND);
        TrackDeviceTexture(this, true);
        // A new target starts transparent, not with whatever memory held.
        SDL_Texture* prev = SDL_GetRenderTarget(renderer);
        SDL_Rect vp;
        SDL_RenderGetViewport(renderer, &vp);
        SDL_SetRenderTarget(renderer, target_);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_SetRenderTarget(renderer, prev);
        SDL_RenderSetViewport(renderer, &vp);
        // Pixels with a nonzero revision count as new again and are uploaded into the fresh
        // target.
        uploaded_ = 0;
    }
    // Pixels written from the CPU (video frames) replace the target's content.
    size_t bytes = size_t(rtWidth_) * rtHeight_ * bytesPerPixel();
    // Only a complete picture is copied: 2 x 2 needs 16 bytes as RGBA or 12 as RGB. Otherwise the
    // target stays as it is, and the revision is still noted below, so the next try waits for
    // another change.
    if (revision_ != uploaded_ && width_ == rtWidth_ && height_ == rtHeight_ && pixels_.size() == bytes) {
        std::vector<uint8_t> staging(size_t(rtWidth_) * rtHeight_ * 4);
        SDL_ConvertPixels(rtWidth_, rtHeight_,
                          format_ == TextureFormat::RGBA32 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24,
                          pixels_.data(), rtWidth_ * bytesPerPixel(), SDL_PIXELFORMAT_ARGB8888,
                          staging.data(), rtWidth_ * 4);
        SDL_UpdateTexture(target_, nullptr, staging.data(), rtWidth_ * 4);
    }
    uploaded_ = revision_;
    return target_;
}

void RenderTexture::ReleaseDevice() {
    if (target_) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
        targetOwner_ = nullptr;
        TrackDeviceTexture(this, false);
    }
}

} // namespace lq
