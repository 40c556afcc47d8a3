#pragma once
// Render module internals: turned pictures drawn straight into a software target surface.
#include <SDL.h>

#include <cstdint>

namespace lq::render_internal {

/// Source pixels for a blit: rows top to bottom, 8 bits per channel, straight alpha, 4 (RGBA) or
/// 3 (RGB) bytes a pixel; `rect` is the part of them shown (texels).
struct BlitSource {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0, bytesPerPixel = 4;
    SDL_Rect rect{};
    /// The texels that are not fully clear (all of them when unknown); nothing outside is drawn.
    SDL_Rect visible{0, 0, 1 << 30, 1 << 30};
};

/// Lets BlitTurned use the processor's widest vector instructions when it has them (the default);
/// off, it draws as a plain SSE2 machine would (tests compare both). Returns the previous setting.
bool UseWideBlits(bool on);

/// Whether `surface` has a layout BlitTurned writes (32-bit xRGB with or without alpha).
bool CanBlitInto(const SDL_Surface* surface);

/// Draws `src.rect` stretched over `dst` and turned `angle` degrees clockwise about the middle of
/// `dst`, mirrored top to bottom with `flipVertical` and left to right with `flipHorizontal`,
/// colour and alpha modulated by `mod` and alpha blended: the pixels SDL's software renderer
/// draws for SDL_RenderCopyExF with nearest sampling (same rounding of the rect, the same texel
/// for every pixel), without the two temporary surfaces it makes for each call. `dst` is relative
/// to `origin` (the viewport's corner in the surface). Only pixels inside `clip` change. False
/// when it cannot (a surface layout or size it does not handle): draw through SDL then.
bool BlitTurned(SDL_Surface* surface, const SDL_Rect& clip, const BlitSource& src, const SDL_FRect& dst,
                SDL_Point origin, double angle, bool flipHorizontal, bool flipVertical, SDL_Color mod);

/// Textured triangles (indices in threes into `xy`/`uv`/`colors`), each of one colour, drawn as
/// SDL's software renderer draws them with SDL_RenderGeometryRaw (the same pixels covered, the
/// same texel for each, the same blend), straight into `surface`. `xy` are pixels of the
/// viewport whose corner is `origin`, y down; `uv` 0..1 of the whole of `src`. Only pixels inside
/// `clip` change. False, with nothing drawn, when it cannot (a layout it does not handle, a
/// triangle whose corners differ in colour, a corner off the picture): draw through SDL then.
bool BlitTriangles(SDL_Surface* surface, const SDL_Rect& clip, const BlitSource& src, const float* xy,
                   const float* uv, const SDL_Color* colors, int vertexCount, const int* indices,
                   int indexCount, SDL_Point origin);

} // namespace lq::render_internal
