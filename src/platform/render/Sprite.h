#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Resources.h"
#include "platform/render/Texture.h"

namespace lq {

/// A picture placed in the world: a texture (or an SVG rasterised at the size it is drawn), the
/// rectangle of it to show, how many pixels make one world unit and the pivot the sprite turns
/// around. Loading reads only the size; pixels are made when first drawn. Main thread only.
///
/// Resource paths: "sprites/hero/body.svg" or ".png". An optional side file "body.svg.json"
/// ({"pivot": [0.5, 0.1], "pixelsPerUnit": 60}) changes pivot and scale.
class Sprite : public Asset {
  public:
    Sprite() = default;
    /// A sprite showing `rect` (texture pixels, origin top-left) of `texture`.
    /// `pivot` is normalised in the rect (0,0 bottom-left, 0.5,0.5 centre).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 60.0f);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 60.0f);
    /// Loads an SVG or PNG sprite from a full file path; null with `error` set on failure.
    static std::shared_ptr<Sprite> LoadFile(const std::string& fullPath, std::string* error = nullptr);

    /// Rectangle in source pixels (for SVG: its own width/height units).
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 60.0f;

    /// Size in world units (rect size / pixelsPerUnit).
    Vector2 worldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
    bool isVector() const { return !svgPath_.empty(); }

    /// The texture to draw for about `pixelWidth` × `pixelHeight` on screen, plus the uv rectangle
    /// (0..1, origin top-left) of the sprite inside it. SVG sprites are rasterised per size bucket.
    std::shared_ptr<Texture> TextureFor(float pixelWidth, float pixelHeight, Rect& uv);
    /// The texture at the sprite's own size (what tests and the UI read pixels from); never a
    /// stand-in of another size.
    std::shared_ptr<Texture> texture();
    /// Number of rasterised sizes held (tests).
    size_t cachedSizes() const { return raster_.size(); }

    /// One raster of an SVG file, made ahead of the frame that draws it.
    struct RasterRequest {
        std::string svgPath; ///< full file path
        int width = 0, height = 0;
        bool operator<(const RasterRequest& o) const {
            return svgPath != o.svgPath ? svgPath < o.svgPath
                                        : (width != o.width ? width < o.width : height < o.height);
        }
    };
    /// The raster TextureFor would make for this size on screen; false for a bitmap sprite, a broken
    /// one or a size already held.
    bool RasterFor(float pixelWidth, float pixelHeight, RasterRequest& out) const;
    /// Makes the requested rasters on a worker thread, from the raster cache's files or by
    /// rasterising into it, and keeps them until the sprites are first drawn at those sizes, which
    /// then take them over (the SDL textures are made then, on the main thread). A new list
    /// replaces the requests still waiting and drops what the last one made that was not drawn.
    /// Does nothing without a raster cache or threads.
    static void PrepareRasters(std::vector<RasterRequest> requests);
    /// Waits until the worker has finished its requests (tests, benchmarks).
    static void WaitForPreparedRasters();
    /// Lets go of the prepared pictures nobody has drawn yet (what they were made for is not going
    /// to be shown); requests still waiting are dropped too.
    static void DropPreparedRasters();
    /// Prepared pictures waiting to be drawn (tests).
    static size_t preparedRasterCount();
    /// In a window: a vector sprite asked for at a size it holds no raster for, while it holds
    /// another, is drawn from the nearest one it holds for the few frames the worker takes to make
    /// the asked size, which then replaces it (a trap growing in, a twinkle, a pose's bounce: sizes
    /// no preparation can tell). Off (the default, and headless): the size is made on the spot, so
    /// pictures are exact and repeatable. Needs the raster cache.
    static void SetDrawNearestWhileRasterising(bool on);
    /// SVG rasterisations done while drawing, that is on the main thread (benchmarks, tests).
    static uint64_t drawTimeRasterisations();

    /// Keeps rasterised SVG sizes as files in `dir` (keyed by the SVG's content and the size, so an
    /// edited file is rasterised again), the oldest removed once they pass `limitBytes`. Empty
    /// turns the cache off (the default). Stops the worker of PrepareRasters first. Main thread only.
    static void SetRasterCache(const std::string& dir, uint64_t limitBytes = 96ull << 20);

  private:
    std::shared_ptr<Texture> Raster(float pixelWidth, float pixelHeight, Rect& uv, bool standIn);
    std::shared_ptr<Texture> texture_;
    std::string svgPath_;
    std::map<int, std::shared_ptr<Texture>> raster_; // by size bucket
    bool failed_ = false;
};

} // namespace lq
