#include "platform/render/SoftwareBlit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight pixels at a time where the processor has AVX2 (picked when the program runs).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define LQ_BLIT_WIDE 1
#include <immintrin.h>
#define LQ_WIDE __attribute__((target("avx2")))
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
    // The same choice as arithmetic, for the vector path: the stretched picture's column c shows
    // texel (half + c' * step) >> 16 of the shown part, c' = c (or size - 1 - c when mirrored,
    // written ~c + size); `texels` is that part's first texel, `stride` texels a row.
    struct Axis {
        int32_t step, half, flip, flipAdd;
    } across, down;
    const uint8_t* texels;
    int32_t stride;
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

#if defined(LQ_BLIT_WIDE)
bool g_wide = __builtin_cpu_supports("avx2");

// The stretch of one axis for eight lanes at a time (Lookup::Axis).
struct Axis8 {
    __m256i step, half, flip, flipAdd;
    LQ_WIDE explicit Axis8(const Lookup::Axis& a)
        : step(_mm256_set1_epi32(a.step)), half(_mm256_set1_epi32(a.half)), flip(_mm256_set1_epi32(a.flip)),
          flipAdd(_mm256_set1_epi32(a.flipAdd)) {}
    // The texel under walk positions `p` (16.16, inside the stretched picture).
    LQ_WIDE __m256i Texel(__m256i p) const {
        const __m256i c = _mm256_add_epi32(_mm256_xor_si256(_mm256_srai_epi32(p, 16), flip), flipAdd);
        return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c, step), half), 16);
    }
};

// src * a + dst * (255 - a), divided by 255 with rounding, for 16-bit channels.
LQ_WIDE inline __m256i Mix16(__m256i src, __m256i dst, __m256i alpha) {
    const __m256i full = _mm256_set1_epi16(255), round = _mm256_set1_epi16(128);
    const __m256i sum =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(src, alpha),
                                          _mm256_mullo_epi16(dst, _mm256_sub_epi16(full, alpha))),
                         round);
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_srli_epi16(sum, 8)), 8);
}

// BlendRow eight pixels at a time, every kind of colour change included, the row's last few
// through lane masks: the same pixels as BlendOne.
template <Mod M>
LQ_WIDE void BlendRow8(uint32_t* d, int n, int32_t x, int32_t y, int32_t sx, int32_t sy, const Lookup& lk) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i xv = _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_mullo_epi32(lane, _mm256_set1_epi32(sx)));
    __m256i yv = _mm256_add_epi32(_mm256_set1_epi32(y), _mm256_mullo_epi32(lane, _mm256_set1_epi32(sy)));
    const __m256i sx8 = _mm256_set1_epi32(8 * sx), sy8 = _mm256_set1_epi32(8 * sy);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256i alphaByte = _mm256_set1_epi32(int32_t(0xff000000u));
    // ABGR → ARGB, and one byte spread over a pixel's four.
    const __m256i swap = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6,
                                          5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4,
                                            4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    const __m256i alphaMod = _mm256_set1_epi32(int32_t(lk.mod[3] + 1));
    // Colour change per 16-bit channel (B, G, R, A in memory); the alpha channel keeps 255.
    const __m256i colourMod =
        _mm256_setr_epi16(int16_t(lk.mod[2] + 1), int16_t(lk.mod[1] + 1), int16_t(lk.mod[0] + 1), 256,
                          int16_t(lk.mod[2] + 1), int16_t(lk.mod[1] + 1), int16_t(lk.mod[0] + 1), 256,
                          int16_t(lk.mod[2] + 1), int16_t(lk.mod[1] + 1), int16_t(lk.mod[0] + 1), 256,
                          int16_t(lk.mod[2] + 1), int16_t(lk.mod[1] + 1), int16_t(lk.mod[0] + 1), 256);
    const Axis8 across(lk.across), down(lk.down);
    const __m256i stride = _mm256_set1_epi32(lk.stride);
    const int* texels = reinterpret_cast<const int*>(lk.texels);
    // The texels under eight positions, as loaded from RGBA bytes (ABGR words); lanes outside
    // `mask` read nothing and come back clear.
    auto gather = [&](__m256i mask) LQ_WIDE {
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(down.Texel(yv), stride), across.Texel(xv));
        xv = _mm256_add_epi32(xv, sx8);
        yv = _mm256_add_epi32(yv, sy8);
        return _mm256_mask_i32gather_epi32(zero, texels, at, mask, 4);
    };
    auto maskAt = [&](int i) LQ_WIDE {
        return n - i >= 8 ? all : _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
    };
    // The next eight texels are asked for before these are blended, and no branch depends on what
    // is read: the reads of several groups are on their way at once. A clear texel blends to the
    // pixel as it was and an opaque one replaces it, so neither needs a case of its own.
    __m256i next = gather(maskAt(0));
    for (int i = 0; i < n; i += 8) {
        const bool whole = n - i >= 8;
        const __m256i mask = maskAt(i);
        const __m256i v = next;
        if (i + 8 < n) next = gather(maskAt(i + 8));
        __m256i a = _mm256_srli_epi32(v, 24);
        if constexpr (M != Mod::None) a = _mm256_srli_epi32(_mm256_mullo_epi16(a, alphaMod), 8);
        // With the source's alpha byte at 255 the target's alpha becomes a + old * (255 - a) / 255.
        const __m256i rgb = _mm256_or_si256(_mm256_shuffle_epi8(v, swap), alphaByte);
        auto* out = reinterpret_cast<__m256i*>(d + i);
        const __m256i a4 = _mm256_shuffle_epi8(a, spread);
        const __m256i old =
            whole ? _mm256_loadu_si256(out) : _mm256_maskload_epi32(reinterpret_cast<const int*>(out), mask);
        __m256i lo = _mm256_unpacklo_epi8(rgb, zero), hi = _mm256_unpackhi_epi8(rgb, zero);
        if constexpr (M == Mod::Colour) {
            lo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, colourMod), 8);
            hi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, colourMod), 8);
        }
        lo = Mix16(lo, _mm256_unpacklo_epi8(old, zero), _mm256_unpacklo_epi8(a4, zero));
        hi = Mix16(hi, _mm256_unpackhi_epi8(old, zero), _mm256_unpackhi_epi8(a4, zero));
        const __m256i px = _mm256_packus_epi16(lo, hi);
        if (whole)
            _mm256_storeu_si256(out, px);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, px);
    }
}
#endif

using RowFn = void (*)(uint32_t*, int, int32_t, int32_t, int32_t, int32_t, const Lookup&);

template <int Bpp> RowFn PickRow(Mod m, bool wideFits) {
#if defined(LQ_BLIT_WIDE)
    if constexpr (Bpp == 4) {
        if (g_wide && wideFits) {
            if (m == Mod::None) return BlendRow8<Mod::None>;
            if (m == Mod::Alpha) return BlendRow8<Mod::Alpha>;
            return BlendRow8<Mod::Colour>;
        }
    }
#endif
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

// The indices of a monotonic table whose entries lie in [lo, hi): one run, found from both ends.
std::pair<int, int> Within(const std::vector<int32_t>& t, int32_t lo, int32_t hi) {
    int a = 0, b = int(t.size());
    while (a < b && (t[size_t(a)] < lo || t[size_t(a)] >= hi))
        ++a;
    while (b > a && (t[size_t(b - 1)] < lo || t[size_t(b - 1)] >= hi))
        --b;
    return {a, b};
}

// floor(a / d) for d > 0, exact: an estimate through the reciprocal, corrected by one step.
[[gnu::always_inline]] inline int64_t FloorDiv(int64_t a, int64_t d, double inv) {
    const double e = double(a) * inv;
    int64_t q = int64_t(e);
    q -= double(q) > e;
    if (q * d > a)
        --q;
    else if ((q + 1) * d <= a)
        ++q;
    return q;
}

// Which steps c of a walk start + c * step stay within [lower, upper] (16.16 sample positions).
struct Bound {
    int64_t step, lower, upper;
    double inv;
    Bound(int32_t s, int64_t lo, int64_t hi)
        : step(s), lower(lo), upper(hi), inv(s ? 1.0 / double(s < 0 ? -int64_t(s) : int64_t(s)) : 0) {}
    // Narrows [from, to) to the steps inside.
    [[gnu::always_inline]] void Clamp(int64_t start, int64_t& from, int64_t& to) const {
        if (step == 0) {
            if (start < lower || start > upper) to = from;
            return;
        }
        int64_t lo, hi;
        if (step > 0) {
            lo = -FloorDiv(start - lower, step, inv);
            hi = FloorDiv(upper - start, step, inv);
        } else {
            lo = -FloorDiv(upper - start, -step, inv);
            hi = FloorDiv(start - lower, -step, inv);
        }
        from = std::max(from, lo);
        to = std::min(to, hi + 1);
    }
};

} // namespace

bool UseWideBlits(bool on) {
#if defined(LQ_BLIT_WIDE)
    const bool was = g_wide;
    g_wide = on && __builtin_cpu_supports("avx2");
    return was;
#else
    (void)on;
    return false;
#endif
}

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
    // The tables' choice as arithmetic (StretchTable), while its products stay inside 31 bits.
    auto axis = [](int count, int size, bool mirrored) {
        const int32_t step = int32_t((int64_t(count) << 16) / size);
        return Lookup::Axis{step, step / 2, mirrored ? -1 : 0, mirrored ? size : 0};
    };
    const bool wideFits = src.rect.w < (1 << 15) && src.rect.h < (1 << 15) &&
                          int64_t(src.width) * src.height < (int64_t(1) << 29);
    const Lookup lk{src.pixels,
                    cols.data(),
                    rows.data(),
                    m,
                    axis(src.rect.w, fw, flipHorizontal),
                    axis(src.rect.h, fh, flipVertical),
                    src.pixels + (size_t(src.rect.y) * src.width + src.rect.x) * bpp,
                    src.width};
    const RowFn fn = bpp == 4 ? PickRow<4>(kind, wideFits) : PickRow<3>(kind, wideFits);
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
    // Only samples of visible texels change pixels: the walk is kept to the stretched picture's
    // part that holds them.
    SDL_Rect vis{};
    const SDL_Rect all{0, 0, src.width, src.height};
    const bool any = SDL_IntersectRect(&src.visible, &all, &vis);
    const auto [iLo, iHi] = Within(cols, vis.x * bpp, (vis.x + vis.w) * bpp);
    const auto [jLo, jHi] = Within(rows, vis.y * src.width * bpp, (vis.y + vis.h) * src.width * bpp);
    if (!any || iLo >= iHi || jLo >= jHi) {
        if (locked) SDL_UnlockSurface(surface);
        return true;
    }
    const Bound bound[2] = {Bound(icos, int64_t(iLo) << 16, (int64_t(iHi) << 16) - 1),
                            Bound(isin, int64_t(jLo) << 16, (int64_t(jHi) << 16) - 1)};
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    // Each row's pixels whose sample falls inside, exactly, and where its first one samples.
    struct Span {
        int32_t from, count, x, y;
    };
    thread_local std::vector<Span> spans;
    spans.clear();
    for (int r = rowFrom; r < rowTo; ++r) {
        // Where the row's first pixel centre samples, rounded as SDL's rotation does.
        const double px = bx + 0.5 - cx, py = by + r + 0.5 - cy;
        const int32_t x0 = int32_t((icos * px - isin * py) + cxFixed - 32768);
        const int32_t y0 = int32_t((isin * px + icos * py) + cyFixed - 32768);
        int64_t from = colFrom, to = colTo;
        bound[0].Clamp(x0, from, to);
        bound[1].Clamp(y0, from, to);
        if (from >= to) from = to = colFrom;
        const int32_t c = int32_t(from);
        spans.push_back({c, int32_t(to - from), x0 + c * icos, y0 + c * isin});
    }
    // The target is larger than the processor's nearer caches and a sprite's rows lie a whole
    // pitch apart: each row's pixels are asked for a few rows before they are drawn.
    constexpr int kAhead = 4;
    const int rowsDrawn = int(spans.size());
    auto rowStart = [&](int i, const Span& s) {
        return reinterpret_cast<uint32_t*>(pixels + size_t(oy + rowFrom + i) * surface->pitch) +
               (ox + s.from);
    };
    for (int i = -kAhead; i < rowsDrawn; ++i) {
#if defined(__SSE2__)
        if (i + kAhead < rowsDrawn) {
            const Span& s = spans[size_t(i + kAhead)];
            const char* p = reinterpret_cast<const char*>(rowStart(i + kAhead, s));
            for (int k = 0; k < s.count; k += 16)
                _mm_prefetch(p + 4 * k, _MM_HINT_T0);
            if (s.count > 0) _mm_prefetch(p + 4 * (s.count - 1), _MM_HINT_T0);
        }
#endif
        if (i < 0) continue;
        const Span& s = spans[size_t(i)];
        if (s.count > 0) fn(rowStart(i, s), s.count, s.x, s.y, icos, isin, lk);
    }
    if (locked) SDL_UnlockSurface(surface);
    return true;
}

namespace {

// Triangles as SDL's software renderer fills them: corners on whole pixels in half-pixel fixed
// point, pixel centres tested against the three edges with the top-left rule, and the texel of a
// pixel the floor of its barycentric mix of the corners' whole texels.
struct Corner {
    int x, y;
};

inline int64_t Edge(Corner a, Corner b, int64_t cx, int64_t cy) {
    return int64_t(b.x - a.x) * (cy - a.y) - int64_t(b.y - a.y) * (cx - a.x);
}

inline bool TopLeft(Corner a, Corner b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// floor(a / b) for b > 0.
inline int64_t FloorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q - (a % b != 0 && a < 0);
}

// floor(n / area) while n steps along a row, as a quotient and a remainder.
struct Stepper {
    int64_t q, r, dq, dr, area;
    Stepper(int64_t n, int64_t step, int64_t a) : area(a) {
        q = FloorDivide(n, a), r = n - q * a;
        dq = FloorDivide(step, a), dr = step - dq * a;
    }
    void Next() {
        r += dr;
        const bool carry = r >= area;
        r -= carry ? area : 0;
        q += dq + carry;
    }
};

// x * m / 255 truncated, as SDL's blitters scale channels.
inline unsigned Mul255(unsigned x, unsigned m) {
    return x * m / 255;
}

template <int Bpp>
void FillTriangle(SDL_Surface* surface, const SDL_Rect& clip, const BlitSource& src, const Corner d[3],
                  const Corner s[3], SDL_Color c) {
    int64_t area = Edge(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return;
    const bool clockwise = area > 0;
    const int64_t sign = clockwise ? 1 : -1;
    area *= sign;
    const int minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    const int minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    SDL_Rect box{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
    if (!SDL_IntersectRect(&box, &clip, &box)) return;
    // The edge functions at the box's first pixel centre, and their steps a pixel and a row.
    const int64_t px = int64_t(box.x) * 2 + 1, py = int64_t(box.y) * 2 + 1;
    const int opposite[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    int64_t w[3], stepX[3], stepY[3], bias[3];
    for (int k = 0; k < 3; ++k) {
        const Corner a = d[opposite[k][0]], b = d[opposite[k][1]];
        w[k] = sign * Edge(a, b, px, py);
        stepX[k] = sign * int64_t(a.y - b.y) * 2;
        stepY[k] = sign * int64_t(b.x - a.x) * 2;
        bias[k] = TopLeft(a, b, clockwise) ? 0 : -1;
    }
    const int64_t u20 = s[0].x - s[2].x, u21 = s[1].x - s[2].x, v20 = s[0].y - s[2].y, v21 = s[1].y - s[2].y;
    const int64_t u2 = int64_t(s[2].x) * area, v2 = int64_t(s[2].y) * area;
    const bool tint = c.r != 255 || c.g != 255 || c.b != 255, fade = c.a != 255;
    const size_t pitch = size_t(src.width) * Bpp;
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + size_t(box.y) * surface->pitch;
    for (int y = 0; y < box.h; ++y, row += surface->pitch) {
        // The pixels whose centre passes all three edges: w + stepX * x + bias >= 0.
        int64_t from = 0, to = box.w;
        for (int k = 0; k < 3; ++k) {
            const int64_t at = w[k] + bias[k];
            if (stepX[k] > 0)
                from = std::max(from, FloorDivide(-at + stepX[k] - 1, stepX[k]));
            else if (stepX[k] < 0)
                to = std::min(to, FloorDivide(at, -stepX[k]) + 1);
            else if (at < 0)
                to = from;
        }
        if (from < to) {
            const int64_t w0 = w[0] + stepX[0] * from, w1 = w[1] + stepX[1] * from;
            Stepper u(w0 * u20 + w1 * u21 + u2, stepX[0] * u20 + stepX[1] * u21, area);
            Stepper v(w0 * v20 + w1 * v21 + v2, stepX[0] * v20 + stepX[1] * v21, area);
            uint32_t* out = reinterpret_cast<uint32_t*>(row) + box.x;
            for (int64_t x = from; x < to; ++x, u.Next(), v.Next()) {
                const uint8_t* t = src.pixels + size_t(v.q) * pitch + size_t(u.q) * Bpp;
                unsigned r = t[0], g = t[1], b = t[2], a = Bpp == 4 ? t[3] : 255;
                if (tint) r = Mul255(r, c.r), g = Mul255(g, c.g), b = Mul255(b, c.b);
                if (fade) a = Mul255(a, c.a);
                if (a == 0) continue;
                if (a == 255) {
                    out[x] = 0xff000000u | r << 16 | g << 8 | b;
                    continue;
                }
                // SDL's blend: the colour weighted by its alpha, over what remains of the pixel.
                const uint32_t old = out[x], rest = 255 - a;
                r = Mul255(r, a) + Mul255((old >> 16) & 0xff, rest);
                g = Mul255(g, a) + Mul255((old >> 8) & 0xff, rest);
                b = Mul255(b, a) + Mul255(old & 0xff, rest);
                out[x] = (a + Mul255(old >> 24, rest)) << 24 | r << 16 | g << 8 | b;
            }
        }
        for (int k = 0; k < 3; ++k)
            w[k] += stepY[k];
    }
}

} // namespace

bool BlitTriangles(SDL_Surface* surface, const SDL_Rect& clipIn, const BlitSource& src, const float* xy,
                   const float* uv, const SDL_Color* colors, int vertexCount, const int* indices,
                   int indexCount, SDL_Point origin) {
    if (!CanBlitInto(surface) || !src.pixels || (src.bytesPerPixel != 3 && src.bytesPerPixel != 4))
        return false;
    if (src.width <= 0 || src.height <= 0 || src.width >= (1 << 15) || src.height >= (1 << 15)) return false;
    // The corners as SDL takes them: whole pixels, whole texels, the texels on the far side of
    // each axis pulled in by one. Anything it would not draw the same way is left to it.
    constexpr float kFar = 1 << 20;
    thread_local std::vector<Corner> corners;
    corners.clear();
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int v[3] = {indices[i], indices[i + 1], indices[i + 2]};
        for (int k : v)
            if (k < 0 || k >= vertexCount) return false;
        const SDL_Color c = colors[v[0]];
        for (int k : {v[1], v[2]})
            if (colors[k].r != c.r || colors[k].g != c.g || colors[k].b != c.b || colors[k].a != c.a)
                return false;
        Corner d[3], s[3];
        for (int k = 0; k < 3; ++k) {
            const float x = xy[2 * v[k]], y = xy[2 * v[k] + 1], tu = uv[2 * v[k]], tv = uv[2 * v[k] + 1];
            if (!(std::fabs(x) < kFar && std::fabs(y) < kFar && tu >= 0 && tu <= 1 && tv >= 0 && tv <= 1))
                return false;
            d[k] = {(int(x) + origin.x) * 2, (int(y) + origin.y) * 2};
            s[k] = {int(tu * src.width), int(tv * src.height)};
        }
        const int uMin = std::min({s[0].x, s[1].x, s[2].x}), uMax = std::max({s[0].x, s[1].x, s[2].x});
        const int vMin = std::min({s[0].y, s[1].y, s[2].y}), vMax = std::max({s[0].y, s[1].y, s[2].y});
        for (Corner& t : s) {
            if (uMax > uMin && t.x == uMax) --t.x;
            if (vMax > vMin && t.y == vMax) --t.y;
            if (t.x >= src.width || t.y >= src.height) return false;
        }
        corners.insert(corners.end(), {d[0], d[1], d[2], s[0], s[1], s[2]});
    }
    SDL_Rect clip{};
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&clipIn, &whole, &clip)) return true;
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0) return false;
    for (size_t i = 0; i < corners.size(); i += 6) {
        const SDL_Color c = colors[indices[i / 2]];
        if (src.bytesPerPixel == 4)
            FillTriangle<4>(surface, clip, src, &corners[i], &corners[i + 3], c);
        else
            FillTriangle<3>(surface, clip, src, &corners[i], &corners[i + 3], c);
    }
    if (locked) SDL_UnlockSurface(surface);
    return true;
}

} // namespace lq::render_internal
