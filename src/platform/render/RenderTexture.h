#pragma once
#include <memory>

#include "platform/render/Texture.h"

namespace lq {

/// An off-screen target a camera renders into (share picture, video frames). Its pixels live on the
/// device: read them with Texture::ReadPixels while it is RenderTexture::active. Usable as a texture.
/// CPU pixels of exactly its size (SetPixelsRGBA + Apply, as a video player writes frames) replace
/// its content before it is next drawn.
class RenderTexture : public Texture {
  public:
    /// `depth` is accepted for familiarity and ignored (2D drawing needs no depth buffer).
    RenderTexture(int width, int height, int depth = 0);
    ~RenderTexture() override;

    int width() const override { return rtWidth_; }
    int height() const override { return rtHeight_; }

    /// The target that ReadPixels reads and that draws go to outside a camera render; null = screen.
    static RenderTexture* active;

    /// Makes sure the device target exists (creating the headless device if no window is open).
    bool Create();
    void Release();
    bool IsCreated() const { return target_ != nullptr; }

    bool PixelsAreContent() const override { return false; }
    SDL_Texture* DeviceTexture(SDL_Renderer* renderer) override;
    void ReleaseDevice() override;
    bool UsesDevice(SDL_Renderer* renderer) const override { return target_ && targetOwner_ == renderer; }

  private:
    friend class RenderSystem;
    int rtWidth_, rtHeight_;
    uint64_t drawnSkip_ = 0; // the put-off frame whose drawing it holds (RenderSystem)
    SDL_Texture* target_ = nullptr;
    SDL_Renderer* targetOwner_ = nullptr;
    uint64_t uploaded_ = 0;
};

} // namespace lq
