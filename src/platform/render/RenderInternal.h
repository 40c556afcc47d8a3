#pragma once
// Shared by the render module's .cpp files only (SDL types allowed here, never in public headers).
#include <SDL.h>

#include <string>

#include "platform/core/Math.h"

namespace lq {

class Texture;

namespace render_internal {
/// Every texture holding a device texture of `renderer` lets go of it (the renderer is going away).
void ReleaseDeviceTextures(SDL_Renderer* renderer);
void TrackDeviceTexture(Texture* t, bool holds);
/// Draw counters summed over every DrawContext since the last reset.
struct Stats {
    int drawCalls = 0;
    int triangles = 0;
};
Stats& FrameStats();
/// Draws every quad as triangles even on the software renderer (tests compare both paths).
void ForceTriangles(bool on);
/// Turned pictures on the software renderer go through SDL's own rotation instead of our blitter
/// (benchmarks and tests compare both).
void UseSdlRotation(bool on);
inline uint8_t ToByte(float v) {
    return uint8_t(Mathf::Clamp01(v) * 255.0f + 0.5f);
}
inline SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}
/// Reads a whole file; false when it cannot be opened.
bool ReadFile(const std::string& path, std::string& out);
/// An SDL surface (RGBA32 or RGB24) sharing `pixels`.
SDL_Surface* WrapPixels(const uint8_t* pixels, int w, int h, int bytesPerPixel);
} // namespace render_internal
} // namespace lq
