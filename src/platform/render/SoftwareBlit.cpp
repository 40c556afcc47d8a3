#include "platform/render/SoftwareBlit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lq::render_internal {

namespace {

// floor for values well inside the int range, without a library call.
inline int FloorInt(double x) {
    const int i = int(x);
    return i - (x < i);
}

// How the source colour is changed before blending.
enum class Mod { None, Alpha, Colour };

// x * m / 255 for bytes, within one of exact (exact at m = 0 and m = 255).
inline uint32_t Scale(uint32_t x, uint32_t m) {
    return (x * (m + 1)) >> 8;
}

// Where a row's texels come from: the turned walk gives a column and a row of the stretched
// picture (SDL's intermediate surface); these tables turn them into byte offsets of the source
// texel (mirroring included).
struct Lookup {
    const uint8_t* base;
    const int32_t* col;
    const int32_t* row;
    const uint32_t* mod;
};

// Blends one texel (ABGR word as loaded from RGBA bytes) over the ARGB pixel `d`.
template <Mod M> inline void BlendOne(uint32_t& d, uint32_t v, const uint32_t* mod) {
    uint32_t a = v >> 24;
    if constexpr (M != Mod::None) a = Scale(a, mod[3]);
    if (a == 0) return;
    // ABGR → xRGB.
    uint32_t rgb = (v & 0x0000ff00u) | (v & 0xffu) << 16 | ((v >> 16) & 0xffu);
    if constexpr (M == Mod::Colour)
        rgb = Scale(rgb >> 16, mod[0]) << 16 | Scale((rgb >> 8) & 0xff, mod[1]) << 8 |
              Scale(rgb & 0xff, mod[2]);
    if (a == 255) {
        d = 0xff000000u | rgb;
        return;
    }
    // Red and blue blend side by side in one word, alpha and green in another.
    const uint32_t inv = 255 - a, old = d;
    uint32_t rb = (rgb & 0x00ff00ffu) * a + (old & 0x00ff00ffu) * inv + 0x00800080u;
    uint32_t ag = (0x00ff0000u | ((rgb >> 8) & 0xffu)) * a + ((old >> 8) & 0x00ff00ffu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    ag = ((ag + ((ag >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    d = ag << 8 | rb;
}

template <int Bpp> inline uint32_t Texel(const uint8_t* p) {
    uint32_t v;
    if constexpr (Bpp == 4) {
        std::memcpy(&v, p, 4);
    } else {
        v = 0xff000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    return v;
}

// One row of `n` pixels; the walk (16.16 fixed point, stepping by sx, sy) stays inside the
// stretched picture for all of them. Clear texels leave the pixel alone (a sprite's corners).
template <int Bpp, Mod M>
void BlendRow(uint32_t* d, int n, int32_t x, int32_t y, int32_t sx, int32_t sy, const Lookup& lk) {
    for (int i = 0; i < n; ++i, x += sx, y += sy)
        BlendOne<M>(d[i], Texel<Bpp>(lk.base + lk.row[y >> 16] + lk.col[x >> 16]), lk.mod);
}

#if defined(__SSE2__)
// Four pixels at a time for 4-byte texels without a colour change (the common case), blending
// as BlendOne does; the row's last few pixels go through BlendRow.
template <Mod M>
void BlendRow4(uint32_t* d, int n, int32_t x, int32_t y, int32_t sx, int32_t sy, const Lookup& lk) {
    const int quads = n / 4;
    __m128i xv = _mm_set_epi32(x + 3 * sx, x + 2 * sx, x + sx, x);
    __m128i yv = _mm_set_epi32(y + 3 * sy, y + 2 * sy, y + sy, y);
    const __m128i sx4 = _mm_set1_epi32(4 * sx), sy4 = _mm_set1_epi32(4 * sy);
    const __m128i byteMask = _mm_set1_epi32(0xff), zero = _mm_setzero_si128();
    const __m128i greenAlpha = _mm_set1_epi32(int32_t(0xff00ff00u));
    const __m128i alphaByte = _mm_set1_epi32(int32_t(0xff000000u)), full = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(128);
    const __m128i alphaMod = _mm_set1_epi32(int32_t(lk.mod[3] + 1));
    for (int q = 0; q < quads; ++q) {
        alignas(16) int32_t cx[4], cy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cx), _mm_srai_epi32(xv, 16));
        _mm_store_si128(reinterpret_cast<__m128i*>(cy), _mm_srai_epi32(yv, 16));
        xv = _mm_add_epi32(xv, sx4);
        yv = _mm_add_epi32(yv, sy4);
        auto at = [&](int k) { return int32_t(Texel<4>(lk.base + lk.row[cy[k]] + lk.col[cx[k]])); };
        const __m128i v = _mm_set_epi32(at(3), at(2), at(1), at(0));
        __m128i a = _mm_srli_epi32(v, 24);
        if constexpr (M == Mod::Alpha) a = _mm_srli_epi32(_mm_mullo_epi16(a, alphaMod), 8);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xffff) continue;
        // ABGR → ARGB.
        __m128i rgb = _mm_or_si128(_mm_and_si128(v, greenAlpha),
                                   _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, byteMask), 16),
                                                _mm_and_si128(_mm_srli_epi32(v, 16), byteMask)));
        uint32_t* out = d + q * 4;
        if (M == Mod::None && _mm_movemask_epi8(_mm_cmpeq_epi32(a, byteMask)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), rgb);
            continue;
        }
        // With the source's alpha byte at 255 the target's alpha becomes a + old * (255 - a) / 255.
        rgb = _mm_or_si128(rgb, alphaByte);
        const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 8));
        const __m128i a4 = _mm_or_si128(a2, _mm_slli_epi32(a2, 16));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        auto blend = [&](__m128i src, __m128i dst, __m128i alpha) {
            const __m128i sum = _mm_add_epi16(
                _mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(dst, _mm_sub_epi16(full, alpha))),
                round);
            return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
        };
        const __m128i lo =
            blend(_mm_unpacklo_epi8(rgb, zero), _mm_unpacklo_epi8(old, zero), _mm_unpacklo_epi8(a4, zero));
        const __m128i hi =
            blend(_mm_unpackhi_epi8(rgb, zero), _mm_unpackhi_epi8(old, zero), _mm_unpackhi_epi8(a4, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
    }
    const int done = quads * 4;
    if (done < n) BlendRow<4, M>(d + done, n - done, x + done * sx, y + done * sy, sx, sy, lk);
}
#endif

using RowFn = void (*)(uint32_t*, int, int32_t, int32_t, int32_t, int32_t, const Lookup&);

template <int Bpp> RowFn PickRow(Mod m) {
#if defined(__SSE2__)
    if constexpr (Bpp == 4) {
        if (m == Mod::None) return BlendRow4<Mod::None>;
        if (m == Mod::Alpha) return BlendRow4<Mod::Alpha>;
    }
#endif
    switch (m) {
    case Mod::None:
        return BlendRow<Bpp, Mod::None>;
    case Mod::Alpha:
        return BlendRow<Bpp, Mod::Alpha>;
    case Mod::Colour:
        return BlendRow<Bpp, Mod::Colour>;
    }
    return BlendRow<Bpp, Mod::Colour>;
}

// Nearest-sample stretch of `count` source texels from `first` onto `size` pixels, as SDL's
// stretch blit picks them (the texel under each pixel's centre, in 16.16 steps).
void StretchTable(std::vector<int32_t>& out, int first, int count, int size, int32_t scale, bool mirrored) {
    out.resize(size_t(size));
    const uint64_t step = (uint64_t(uint32_t(count)) << 16) / uint64_t(size);
    uint64_t pos = step / 2;
    for (int i = 0; i < size; ++i, pos += step)
        out[size_t(mirrored ? size - 1 - i : i)] = (first + int32_t(pos >> 16)) * scale;
}

} // namespace

bool CanBlitInto(const SDL_Surface* surface) {
    if (!surface || !surface->format || !surface->pixels) return false;
    const Uint32 f = surface->format->format;
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

bool BlitTurned(SDL_Surface* surface, const SDL_Rect& clipIn, const BlitSource& src, const SDL_FRect& dst,
                SDL_Point origin, double angle, bool flipHorizontal, bool flipVertical, SDL_Color mod) {
    if (!CanBlitInto(surface) || !src.pixels || src.rect.w <= 0 || src.rect.h <= 0) return false;
    if (src.bytesPerPixel != 3 && src.bytesPerPixel != 4) return false;
    if (src.rect.x < 0 || src.rect.y < 0 || src.rect.x + src.rect.w > src.width ||
        src.rect.y + src.rect.h > src.height)
        return false;
    if (!(std::fabs(dst.x) < 1e6f && std::fabs(dst.y) < 1e6f && dst.w < 8192 && dst.h < 8192)) return false;
    // The rect as SDL rounds it, and the centre it turns about (from the unrounded size).
    const int fw = int(dst.w), fh = int(dst.h);
    if (fw <= 0 || fh <= 0 || mod.a == 0) return true;
    const int fx = int(dst.x) + origin.x, fy = int(dst.y) + origin.y;
    const float cxf = dst.w / 2.0f, cyf = dst.h / 2.0f;
    const double cx = cxf, cy = cyf;
    // The turned picture's bounds: its corner pixels' centres turned about the centre.
    const double rad = angle * (M_PI / 180.0), sn = std::sin(rad), cs = std::cos(rad);
    const double xs[2] = {0.5, fw - 0.5}, ys[2] = {0.5, fh - 0.5};
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    for (double px : xs)
        for (double py : ys) {
            const double x = px - cx, y = py - cy;
            const double rx = x * cs - y * sn + cx, ry = x * sn + y * cs + cy;
            minX = std::min(minX, rx), maxX = std::max(maxX, rx);
            minY = std::min(minY, ry), maxY = std::max(maxY, ry);
        }
    const int bx = FloorInt(minX), by = FloorInt(minY);
    const int bw = FloorInt(std::ceil(maxX)) - bx, bh = FloorInt(std::ceil(maxY)) - by;
    // The inverse turn in 16.16 steps per pixel of the turned picture.
    const int32_t isin = int32_t(-sn * 65536.0), icos = int32_t(cs * 65536.0);
    const int32_t cxFixed = int32_t(cx * 65536.0), cyFixed = int32_t(cy * 65536.0);

    SDL_Rect clip{};
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&clipIn, &whole, &clip)) return true;
    const int ox = fx + bx, oy = fy + by; // the turned picture's top-left pixel in the surface
    const int rowFrom = std::max(0, clip.y - oy), rowTo = std::min(bh, clip.y + clip.h - oy);
    const int colFrom = std::max(0, clip.x - ox), colTo = std::min(bw, clip.x + clip.w - ox);
    if (rowFrom >= rowTo || colFrom >= colTo) return true;

    thread_local std::vector<int32_t> cols, rows;
    const int bpp = src.bytesPerPixel;
    StretchTable(cols, src.rect.x, src.rect.w, fw, bpp, flipHorizontal);
    StretchTable(rows, src.rect.y, src.rect.h, fh, src.width * bpp, flipVertical);
    const Mod kind = mod.r != 255 || mod.g != 255 || mod.b != 255 ? Mod::Colour
                     : mod.a != 255                               ? Mod::Alpha
                                                                  : Mod::None;
    const uint32_t m[4] = {mod.r, mod.g, mod.b, mod.a};
    const Lookup lk{src.pixels, cols.data(), rows.data(), m};
    const RowFn fn = bpp == 4 ? PickRow<4>(kind) : PickRow<3>(kind);
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0) return false;

#if defined(__SSE2__)
    // A turned walk crosses texel rows at every step, which defeats the hardware's prefetching:
    // ask for the picture's rows up front, all at once.
    {
        const size_t pitch = size_t(src.width) * bpp, span = size_t(src.rect.w) * bpp;
        const uint8_t* first = src.pixels + size_t(src.rect.y) * pitch + size_t(src.rect.x) * bpp;
        for (int r = 0; r < src.rect.h; ++r)
            for (size_t o = 0; o < span + 63; o += 64)
                _mm_prefetch(reinterpret_cast<const char*>(first + r * pitch + std::min(o, span - 1)),
                             _MM_HINT_T1);
    }
#endif
    const int64_t limX = int64_t(fw) << 16, limY = int64_t(fh) << 16;
    auto inside = [&](int64_t x, int64_t y) { return x >= 0 && x < limX && y >= 0 && y < limY; };
    const double stepInv[2] = {icos ? 1.0 / icos : 0.0, isin ? 1.0 / isin : 0.0};
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int r = rowFrom; r < rowTo; ++r) {
        // Where the row's first pixel centre samples, rounded as SDL's rotation does.
        const double px = bx + 0.5 - cx, py = by + r + 0.5 - cy;
        const int32_t x0 = int32_t((icos * px - isin * py) + cxFixed - 32768);
        const int32_t y0 = int32_t((isin * px + icos * py) + cyFixed - 32768);
        // The pixels whose sample falls inside: estimated, then trimmed to the exact walk.
        double from = colFrom, to = colTo;
        const double start[2] = {double(x0), double(y0)}, lim[2] = {double(limX), double(limY)};
        for (int k = 0; k < 2; ++k) {
            if (stepInv[k] == 0) {
                if (start[k] < 0 || start[k] >= lim[k]) from = to;
                continue;
            }
            double a = -start[k] * stepInv[k], b = (lim[k] - start[k]) * stepInv[k];
            if (a > b) std::swap(a, b);
            from = std::max(from, double(FloorInt(a) - 1));
            to = std::min(to, double(FloorInt(b) + 2));
        }
        if (from >= to) continue;
        int c = int(from), n = int(to) - c;
        while (n > 0 && !inside(x0 + int64_t(c) * icos, y0 + int64_t(c) * isin))
            ++c, --n;
        while (n > 0 && !inside(x0 + int64_t(c + n - 1) * icos, y0 + int64_t(c + n - 1) * isin))
            --n;
        if (n <= 0) continue;
        uint32_t* d = reinterpret_cast<uint32_t*>(pixels + size_t(oy + r) * surface->pitch) + (ox + c);
        fn(d, n, x0 + c * icos, y0 + c * isin, icos, isin, lk);
    }
    if (locked) SDL_UnlockSurface(surface);
    return true;
}

} // namespace lq::render_internal
