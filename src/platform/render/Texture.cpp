/*
 * Keeps a picture's pixels in ordinary memory and makes an SDL texture from them when a renderer
 * asks for one. Pixels arrive from files, surfaces, raw RGBA or the window, and leave as PNG,
 * single colours or a device texture. The device copy, silhouette, opacity and visible block each
 * remember the revision_ they were made from and are redone when it differs. Textures holding a
 * device copy are listed in one shared set, so all can let go together; the next DeviceTexture
 * call rebuilds from the pixels.
 */
#include "platform/render/Texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/Sprite.h"
#include "platform/render/Window.h"

namespace lq {

namespace render_internal {
namespace {
// Textures that hold an SDL texture right now. The pointers are raw, so a texture must leave the
// set before it dies; its destructor sees to that through ReleaseDevice.
std::set<Texture*>& Holders() {
    // Never destroyed: textures cached in statics may let go of their device during exit.
    static auto* s = new std::set<Texture*>();
    return *s;
}
} // namespace
void TrackDeviceTexture(Texture* t, bool holds) {
    if (holds)
        Holders().insert(t);
    else
        Holders().erase(t);
}
void ReleaseDeviceTextures(SDL_Renderer*) {
    // Copy: ReleaseDevice untracks itself.
    auto all = Holders();
    for (Texture* t : all)
        t->ReleaseDevice();
}
// Only a failed open returns false. An empty file gives true with an empty string, which lets
// LoadFile report the two cases differently.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}
// The surface borrows the pixels instead of copying them, so they must outlive it and must not be
// resized meanwhile. Rows are tightly packed: 10 pixels at 3 bytes make a pitch of 30.
SDL_Surface* WrapPixels(const uint8_t* pixels, int w, int h, int bpp) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), w, h, bpp * 8, w * bpp,
                                              bpp == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
}
} // namespace render_internal

using namespace render_internal;

// Negative sizes become 0, and the pixels start as all zero bytes, which is transparent black in
// RGBA32.
Texture::Texture(int width, int height, TextureFormat format)
    : width_(std::max(0, width)), height_(std::max(0, height)), format_(format) {
    pixels_.assign(size_t(width_) * height_ * bytesPerPixel(), 0);
}

Texture::~Texture() {
    Texture::ReleaseDevice();
}

std::shared_ptr<Texture> Texture::FromRGBA(int width, int height, const uint8_t* rgba) {
    auto t = std::make_shared<Texture>();
    t->SetPixelsRGBA(width, height, rgba);
    return t;
}

// Converts to RGBA32 whatever the surface's format. The caller still owns and frees the surface
// passed in; only the converted copy is freed here.
std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return nullptr;
    auto t = std::make_shared<Texture>(conv->w, conv->h);
    SDL_LockSurface(conv);
    // Copied row by row because a surface's pitch may be larger than width * 4, while pixels_ has
    // no padding between rows.
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(t->pixels_.data() + size_t(y) * conv->w * 4,
                    static_cast<uint8_t*>(conv->pixels) + y * conv->pitch, size_t(conv->w) * 4);
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return t;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& fullPath, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Texture> {
        if (error) *error = fullPath + ": " + why;
        return nullptr;
    };
    std::string bytes;
    if (!ReadFile(fullPath, bytes)) return fail("missing file");
    if (bytes.empty()) return fail("empty file");
    // SDL takes the length as an int, so a larger file has to be refused before the cast below.
    if (bytes.size() > std::size_t(INT_MAX)) return fail("too large");
    // The match is case sensitive, so a name ending in ".SVG" goes to the general loader instead.
    bool svg = fullPath.size() > 4 && fullPath.compare(fullPath.size() - 4, 4, ".svg") == 0;
    // SDL reads from this memory without copying it, so bytes has to stay alive and unchanged
    // until the close below.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail(std::string("cannot read (") + SDL_GetError() + ")");
    // Size 0 by 0 asks for the SVG's own dimensions. Neither loader closes the stream here, so the
    // one close after them serves both, whether or not decoding worked.
    SDL_Surface* s = svg ? IMG_LoadSizedSVG_RW(rw, 0, 0) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (!s) return fail(std::string("cannot decode (") + IMG_GetError() + ")");
    auto t = FromSurface(s);
    SDL_FreeSurface(s);
    if (!t || t->width() == 0 || t->height() == 0) return fail("empty picture");
    return t;
}

// Outside the picture the answer is clear, not an error. Row 0 is the first in memory, and a
// format without alpha reads as fully opaque.
Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return Color::clear();
    const uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * bytesPerPixel();
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, bytesPerPixel() == 4 ? p[3] / 255.0f : 1.0f};
}

// Writes outside the picture are ignored, and alpha is dropped when the format has no place for
// it. Changes only the pixels in memory and, unlike SetPixelsRGBA, does not call Apply.
void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
    uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * bytesPerPixel();
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    if (bytesPerPixel() == 4) p[3] = ToByte(c.a);
}

// Replaces size, format and contents together; the texture is RGBA32 afterwards whatever it was
// before. The source must hold width * height * 4 bytes, while null gives a transparent picture.
void Texture::SetPixelsRGBA(int width, int height, const uint8_t* rgba) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    format_ = TextureFormat::RGBA32;
    size_t n = size_t(width_) * height_ * 4;
    if (rgba)
        pixels_.assign(rgba, rgba + n);
    else
        pixels_.assign(n, 0);
    Apply();
}

bool Texture::ReadPixels(Rect rect, int destX, int destY) {
    Window* w = Window::Device();
    if (!w) return false;
    std::vector<uint8_t> buf;
    // Asking for this texture's own format lets the loop below copy whole pixels without
    // converting them.
    if (!w->ReadPixels(rect, format_, buf)) return false;
    int rw = int(rect.width), rh = int(rect.height), bpp = bytesPerPixel();
    // Source rows run top to bottom; destY counts from this texture's bottom edge.
    int top = height_ - destY - rh;
    // With height_ 100, destY 10 and rh 20, top is 70: rows 70 to 89 are filled and 10 stay
    // untouched beneath. Rows and columns that fall outside are skipped one by one, so a partly
    // overlapping rectangle is clipped.
    for (int y = 0; y < rh; ++y) {
        int ty = top + y;
        if (ty < 0 || ty >= height_) continue;
        for (int x = 0; x < rw; ++x) {
            int tx = destX + x;
            if (tx < 0 || tx >= width_) continue;
            std::memcpy(pixels_.data() + (size_t(ty) * width_ + tx) * bpp,
                        buf.data() + (size_t(y) * rw + x) * bpp, size_t(bpp));
        }
    }
    return true;
}

namespace {
struct MemWriter {
    std::vector<uint8_t>* out;
};
// Appends to the vector behind data1. SDL expects the number of objects written, not bytes, hence
// num as the result.
size_t SDLCALL WriteMem(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
    const uint8_t* b = static_cast<const uint8_t*>(ptr);
    v->insert(v->end(), b, b + size * num);
    return num;
}
Sint64 SDLCALL SizeMem(SDL_RWops* ctx) {
    return Sint64(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
}
Sint64 SDLCALL SeekMem(SDL_RWops* ctx, Sint64 offset, int whence) {
    // PNG writing only appends; report the end for position queries.
    return SizeMem(ctx);
}
size_t SDLCALL ReadMem(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
// Frees only the stream object; the vector it wrote to belongs to EncodeToPNG.
int SDLCALL CloseMem(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
}
} // namespace

// Compresses into memory through a custom SDL stream whose callbacks grow the result vector. An
// empty result means an empty picture or a failure.
std::vector<uint8_t> Texture::EncodeToPNG() const {
    std::vector<uint8_t> out;
    if (width_ <= 0 || height_ <= 0) return out;
    SDL_Surface* s = WrapPixels(pixels_.data(), width_, height_, bytesPerPixel());
    if (!s) return out;
    SDL_RWops* rw = SDL_AllocRW();
    rw->size = SizeMem;
    rw->seek = SeekMem;
    rw->read = ReadMem;
    rw->write = WriteMem;
    rw->close = CloseMem;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    // The last argument makes SDL_image close the stream, which runs CloseMem, so closing it again
    // here would free it twice.
    if (IMG_SavePNG_RW(s, rw, 1) != 0) {
        Log::Error(std::string("PNG encoding failed: ") + IMG_GetError());
        out.clear();
    }
    SDL_FreeSurface(s);
    return out;
}

// A white copy that keeps the alpha, so that tinting gives a flat shape in any colour. It is
// shared between callers and rebuilt only once revision_ has moved on.
std::shared_ptr<Texture> Texture::Silhouette() const {
    if (silhouette_ && silhouetteRevision_ == revision_) return silhouette_;
    auto t = std::make_shared<Texture>(width_, height_);
    int bpp = bytesPerPixel();
    for (size_t i = 0, n = size_t(width_) * height_; i < n; ++i) {
        uint8_t* d = t->pixels_.data() + i * 4;
        d[0] = d[1] = d[2] = 255;
        // Without an alpha channel the whole rectangle counts as the shape.
        d[3] = bpp == 4 ? pixels_[i * 4 + 3] : 255;
    }
    t->smooth = smooth;
    silhouette_ = t;
    silhouetteRevision_ = revision_;
    return t;
}

// True only if every pixel has alpha 255. The scan stops at the first one that has not, and its
// answer is kept until the revision changes.
bool Texture::Opaque() const {
    if (!PixelsAreContent() || width_ <= 0 || height_ <= 0) return false;
    if (opaqueRevision_ != revision_) {
        opaqueRevision_ = revision_;
        const size_t n = size_t(width_) * height_;
        opaque_ = bytesPerPixel() == 3 || pixels_.size() >= n * 4;
        if (bytesPerPixel() == 4)
            for (size_t i = 3; opaque_ && i < n * 4; i += 4)
                opaque_ = pixels_[i] == 255;
    }
    return opaque_;
}

// Smallest rectangle holding all pixels with alpha above 0, cached per revision. Where alpha
// cannot be examined it is the whole picture.
Texture::PixelBlock Texture::VisibleBlock() const {
    if (visibleRevision_ == revision_) return visible_;
    visibleRevision_ = revision_;
    visible_ = {0, 0, width_, height_};
    if (bytesPerPixel() != 4 || pixels_.size() != size_t(width_) * height_ * 4) return visible_;
    int x0 = width_, x1 = -1, y0 = height_, y1 = -1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pixels_.data() + size_t(y) * width_ * 4 + 3;
        int first = 0;
        while (first < width_ && row[size_t(first) * 4] == 0)
            ++first;
        if (first == width_) continue;
        int last = width_ - 1;
        // Needs no lower bound: the row is known to hold a visible pixel at first, where the
        // search stops at the latest. Alphas 0, 9, 9, 0 give first 1 and last 2, a width of 2.
        while (row[size_t(last) * 4] == 0)
            --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last);
        y0 = std::min(y0, y), y1 = y;
    }
    // x1 is still -1 when no row had a visible pixel, which gives the default block.
    visible_ = x1 < 0 ? PixelBlock{} : PixelBlock{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return visible_;
}

// Returns the SDL texture for this renderer, creating or refilling it only when needed. The
// texture stays owned here, so callers must not destroy it or keep it past ReleaseDevice.
SDL_Texture* Texture::DeviceTexture(SDL_Renderer* renderer) {
    if (!renderer || width_ <= 0 || height_ <= 0) return nullptr;
    // An SDL texture belongs to the renderer that made it, so a change of renderer means starting
    // again.
    if (device_ && deviceOwner_ != renderer) ReleaseDevice();
    if (device_ && deviceRevision_ == revision_) return device_;
    SDL_RendererInfo info;
    const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (!device_) {
        // ARGB8888 is the software renderer's own layout: its triangle blits take the fast path
        // only when source and destination formats agree. There a streaming texture is the same
        // surface as a static one, and locking it lets the pixels be converted straight into it;
        // elsewhere it would keep a second copy of them for as long as it lives.
        device_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                    software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width_,
                                    height_);
        if (!device_) {
            Log::Error(std::string("cannot make a device texture ") + std::to_string(width_) + "x" +
                       std::to_string(height_) + " for " + (path.empty() ? "a run-time picture" : path) +
                       ": " + SDL_GetError());
            return nullptr;
        }
        deviceOwner_ = renderer;
        deviceRevision_ = 0;
        SDL_SetTextureBlendMode(device_, SDL_BLENDMODE_BLEND);
        TrackDeviceTexture(this, true);
    }
    if (deviceRevision_ != revision_) {
        // Filtering costs the software renderer several times the blit itself; its pictures are
        // rasterised near the size they are drawn, so nearest sampling looks the same.
        SDL_SetTextureScaleMode(device_, smooth && !software ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        const Uint32 from = format_ == TextureFormat::RGBA32 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
        void* locked = nullptr;
        int pitch = 0;
        if (software && SDL_LockTexture(device_, nullptr, &locked, &pitch) == 0) {
            // SDL chooses the pitch of the locked memory, so it is passed on rather than assumed
            // to be width * 4.
            SDL_ConvertPixels(width_, height_, from, pixels_.data(), width_ * bytesPerPixel(),
                              SDL_PIXELFORMAT_ARGB8888, locked, pitch);
            SDL_UnlockTexture(device_);
        } else {
            // Also reached when locking fails on the software renderer, as SDL_UpdateTexture works
            // for both access modes.
            std::vector<uint8_t> staging(size_t(width_) * height_ * 4);
            SDL_ConvertPixels(width_, height_, from, pixels_.data(), width_ * bytesPerPixel(),
                              SDL_PIXELFORMAT_ARGB8888, staging.data(), width_ * 4);
            SDL_UpdateTexture(device_, nullptr, staging.data(), width_ * 4);
        }
        deviceRevision_ = revision_;
    }
    return device_;
}

// Can be called repeatedly. The pixels remain, so the device copy can be made again later.
void Texture::ReleaseDevice() {
    if (device_) {
        SDL_DestroyTexture(device_);
        device_ = nullptr;
        deviceOwner_ = nullptr;
        TrackDeviceTexture(this, false);
    }
}

namespace {
// The initialiser runs during static initialisation, which registers the loader without an
// explicit call; the bool merely gives it something to initialise. A failed load passes its reason
// on through err.
const bool g_textureLoader = [] {
    Resources::RegisterLoader(
        std::type_index(typeid(Texture)), [](const std::string& path, std::string& err) {
            std::shared_ptr<Texture> t = Texture::LoadFile(Resources::FullPath(path), &err);
            return std::static_pointer_cast<Asset>(t);
        });
    return true;
}();
} // namespace

} // namespace lq
