#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Resources.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace lq {

enum class TextureFormat { RGBA32, RGB24 };
enum class TextureWrap { Clamp, Repeat };

/// A picture: CPU-side pixels (rows top to bottom, 8 bits per channel, straight alpha) plus the
/// device texture made from them the first time it is drawn. Loading or creating one never needs
/// a renderer. Main thread only.
class Texture : public Asset {
  public:
    Texture() = default;
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Copies `rgba` (width*height*4 bytes, rows top to bottom).
    static std::shared_ptr<Texture> FromRGBA(int width, int height, const uint8_t* rgba);
    /// Copies an SDL surface of any format (text from SDL_ttf, decoded images).
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface);
    /// Reads a PNG (or any format SDL_image knows) or rasterises an SVG at its own size.
    /// Null with `error` set when the file is missing or unreadable.
    static std::shared_ptr<Texture> LoadFile(const std::string& fullPath, std::string* error = nullptr);

    virtual int width() const { return width_; }
    virtual int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int bytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : 3; }

    /// Pixel bytes in this texture's format, rows top to bottom.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() { return pixels_; }
    /// (x, y) from the top-left corner. Out of range reads clear.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    /// Replaces all pixels (RGBA bytes, rows top to bottom) and resizes to width × height.
    void SetPixelsRGBA(int width, int height, const uint8_t* rgba);
    /// Sends changed pixels to the device texture before its next draw.
    void Apply() { ++revision_; }

    /// Copies `rect` (pixels, origin bottom-left, y up, like screen coordinates) of the active render
    /// target (RenderTexture::active, or the window's game viewport when none is active) into this
    /// texture with the rect's bottom-left at (destX, destY) (also counted from the bottom). Returns
    /// false when nothing can be read (no device). Call Apply afterwards before drawing it.
    bool ReadPixels(Rect rect, int destX, int destY);
    /// PNG bytes of the pixels (RGB or RGBA after the format); empty on failure.
    std::vector<uint8_t> EncodeToPNG() const;

    TextureWrap wrap = TextureWrap::Clamp;
    /// Bilinear filtering when scaled (true) or nearest pixel (false).
    bool smooth = true;

    /// A white copy keeping only the alpha (for outline and flash styles); cached.
    std::shared_ptr<Texture> Silhouette() const;
    /// Whether every pixel is fully opaque (then drawing it unfaded needs no blending); cached
    /// until the next Apply.
    bool Opaque() const;
    /// The smallest block of pixels holding every one that is not fully clear (x, y from the
    /// top-left corner; empty for a clear picture); cached until the next Apply.
    struct PixelBlock {
        int x = 0, y = 0, w = 0, h = 0;
    };
    PixelBlock VisibleBlock() const;

    /// Whether pixels() hold what this texture shows (a render target's content lives on the device).
    virtual bool PixelsAreContent() const { return true; }
    /// Device texture for `renderer`, made or refreshed on demand (render module internals).
    virtual SDL_Texture* DeviceTexture(SDL_Renderer* renderer);
    /// Drops the device texture (the device goes away).
    virtual void ReleaseDevice();
    /// Whether its device texture belongs to `renderer`.
    virtual bool UsesDevice(SDL_Renderer* renderer) const { return device_ && deviceOwner_ == renderer; }

  protected:
    int width_ = 0, height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::vector<uint8_t> pixels_;
    uint64_t revision_ = 1;

  private:
    SDL_Texture* device_ = nullptr;
    SDL_Renderer* deviceOwner_ = nullptr;
    uint64_t deviceRevision_ = 0;
    mutable std::shared_ptr<Texture> silhouette_;
    mutable uint64_t silhouetteRevision_ = 0;
    mutable bool opaque_ = false;
    mutable uint64_t opaqueRevision_ = 0;
    mutable PixelBlock visible_;
    mutable uint64_t visibleRevision_ = 0;
};

} // namespace lq
