#include "RenderTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace lq;
using namespace lq::test;
namespace fs = std::filesystem;

namespace {

class RasterCache : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of its own, so runs in parallel never share a cache.
        std::string pattern = (fs::temp_directory_path() / "lq-raster-cache-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "art");
        Sprite::SetRasterCache((root / "cache").string());
    }
    void TearDown() override {
        Sprite::SetDrawNearestWhileRasterising(false);
        Sprite::SetRasterCache("");
        fs::remove_all(root);
    }
    std::string WriteSvg(const std::string& name, const char* fill) {
        std::string path = (root / "art" / name).string();
        std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                            << "<rect width=\"40\" height=\"20\" fill=\"" << fill << "\"/></svg>";
        return path;
    }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(root / "cache", ec))
            out.push_back(e.path());
        return out;
    }
    static Color Middle(const std::string& svg) {
        auto s = Sprite::LoadFile(svg);
        auto t = s ? s->texture() : nullptr;
        return t ? t->GetPixel(t->width() / 2, t->height() / 2) : Color::clear();
    }
    fs::path root;
};

// A second load reads the file the first one wrote; an edited SVG or a damaged file is made again.
TEST_F(RasterCache, RastersComeBackFromTheCacheUntilTheSvgChanges) {
    std::string svg = WriteSvg("box.svg", "#ff0000");
    Color first = Middle(svg);
    EXPECT_GT(first.r, 0.9f);
    auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    auto written = fs::last_write_time(files[0]);

    EXPECT_EQ(Middle(svg), first) << "same pixels from the cache";
    ASSERT_EQ(Files().size(), 1u);
    EXPECT_EQ(fs::last_write_time(files[0]), written) << "read, not written again";

    WriteSvg("box.svg", "#0000ff"); // edited: the old raster is stale
    Color edited = Middle(svg);
    EXPECT_GT(edited.b, 0.9f);
    EXPECT_LT(edited.r, 0.1f);
    EXPECT_EQ(Files().size(), 2u);

    for (auto& f : Files())
        fs::resize_file(f, 30); // damaged files are dropped and made again
    EXPECT_EQ(Middle(svg), edited);
    bool rewritten = false;
    for (auto& f : Files())
        rewritten = rewritten || fs::file_size(f) > 30;
    EXPECT_TRUE(rewritten) << "the damaged raster was not written again";
}

TEST_F(RasterCache, TheFolderStaysWithinItsBound) {
    Middle(WriteSvg("a.svg", "#ff0000"));
    uint64_t one = fs::file_size(Files().at(0));
    Sprite::SetRasterCache((root / "cache").string(), one * 2);
    const char* fills[] = {"#00ff00", "#0000ff", "#ffff00", "#00ffff"};
    for (const char* fill : fills)
        Middle(WriteSvg(std::string("b") + fill + ".svg", fill));
    uint64_t total = 0;
    for (auto& f : Files())
        total += fs::file_size(f);
    EXPECT_LE(total, one * 2);
    EXPECT_GE(Files().size(), 1u) << "the newest raster stays";
}

// Rasters made ahead on the worker are what drawing reads: the same pixels, no rasterisation left
// to the frame, also for a size the rasteriser rounds to the SVG's own aspect.
TEST_F(RasterCache, PreparedRastersAreReadWhenDrawn) {
    std::string svg = (root / "art" / "odd.svg").string();
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"37\" height=\"23\">"
                       << "<circle cx=\"18\" cy=\"11\" r=\"10\" fill=\"#20c040\"/></svg>";
    const float sizes[][2] = {{37, 23}, {91, 57}, {13, 8}};
    auto sprite = Sprite::LoadFile(svg);
    ASSERT_NE(sprite, nullptr);
    std::vector<Sprite::RasterRequest> wanted;
    for (auto& sz : sizes) {
        Sprite::RasterRequest r;
        ASSERT_TRUE(sprite->RasterFor(sz[0], sz[1], r));
        EXPECT_EQ(r.svgPath, svg);
        wanted.push_back(r);
    }
    Sprite::PrepareRasters(wanted);
    Sprite::WaitForPreparedRasters();
    EXPECT_EQ(Files().size(), 3u);

    const uint64_t before = Sprite::drawTimeRasterisations();
    for (auto& sz : sizes) {
        Rect uv;
        auto t = sprite->TextureFor(sz[0], sz[1], uv);
        ASSERT_NE(t, nullptr);
        Sprite::RasterRequest again;
        EXPECT_FALSE(sprite->RasterFor(sz[0], sz[1], again)) << "a held size needs no preparing";
        Sprite::SetRasterCache(""); // the same size made on the spot, for comparison
        auto fresh = Sprite::LoadFile(svg);
        auto made = fresh->TextureFor(sz[0], sz[1], uv);
        Sprite::SetRasterCache((root / "cache").string());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(t->width(), made->width());
        EXPECT_EQ(t->height(), made->height());
        EXPECT_TRUE(t->pixels() == made->pixels()) << sz[0] << "x" << sz[1];
    }
    EXPECT_EQ(Sprite::drawTimeRasterisations(), before + 3) << "only the three made on the spot";
    EXPECT_EQ(Files().size(), 3u);
}

// The worker hands its pictures over whole: drawing a prepared size reads no file and rasterises
// nothing, and the coverage the blitter asks for is known already. A new list of requests drops
// what the last one made and nobody drew.
TEST_F(RasterCache, PreparedPicturesAreHandedOverAndANewListDropsTheUntaken) {
    const std::string a = WriteSvg("a.svg", "#ff0000"), b = WriteSvg("b.svg", "#00ff00");
    auto sa = Sprite::LoadFile(a), sb = Sprite::LoadFile(b);
    ASSERT_TRUE(sa && sb);
    Sprite::RasterRequest ra, rb;
    ASSERT_TRUE(sa->RasterFor(80, 40, ra));
    ASSERT_TRUE(sb->RasterFor(80, 40, rb));
    Sprite::PrepareRasters({ra});
    Sprite::WaitForPreparedRasters();
    Sprite::PrepareRasters({rb}); // a instead is never drawn before the next list
    Sprite::WaitForPreparedRasters();
    ASSERT_EQ(Files().size(), 2u);
    for (auto& f : Files())
        fs::remove(f);

    const uint64_t before = Sprite::drawTimeRasterisations();
    Rect uv;
    auto tb = sb->TextureFor(80, 40, uv);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(Sprite::drawTimeRasterisations(), before) << "taken from the worker, not the missing file";
    EXPECT_EQ(tb->width(), 80);
    EXPECT_TRUE(tb->Opaque());
    EXPECT_GT(tb->GetPixel(40, 20).g, 0.9f);

    ASSERT_NE(sa->TextureFor(80, 40, uv), nullptr);
    EXPECT_EQ(Sprite::drawTimeRasterisations(), before + 1) << "dropped with the first list";
}

// In a window a size nobody foresaw does not hold up the frame: the nearest held raster stands in
// until the worker has made it. Headless it is made on the spot.
TEST_F(RasterCache, InAWindowANewSizeIsDrawnFromTheNearestUntilTheWorkerHasMadeIt) {
    auto sprite = Sprite::LoadFile(WriteSvg("grow.svg", "#ff0000"));
    ASSERT_NE(sprite, nullptr);
    Sprite::SetDrawNearestWhileRasterising(true);
    Rect uv;
    const uint64_t before = Sprite::drawTimeRasterisations();
    auto first = sprite->TextureFor(40, 20, uv);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Sprite::drawTimeRasterisations(), before + 1) << "nothing to stand in: made on the spot";
    auto small = sprite->TextureFor(10, 5, uv);
    sprite->TextureFor(160, 80, uv);
    EXPECT_EQ(small, first) << "the nearest held stands in";
    EXPECT_EQ(Sprite::drawTimeRasterisations(), before + 1);
    auto other = Sprite::LoadFile(WriteSvg("other.svg", "#00ff00"));
    ASSERT_NE(other->TextureFor(10, 5, uv), nullptr);
    EXPECT_EQ(other->texture()->width(), 40) << "its own size is never stood in for";
    EXPECT_EQ(Sprite::drawTimeRasterisations(), before + 3);
    Sprite::WaitForPreparedRasters();
    for (int w : {10, 160}) {
        auto made = sprite->TextureFor(float(w), w / 2.0f, uv);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->width(), w);
        EXPECT_EQ(sprite->TextureFor(float(w), w / 2.0f, uv), made) << "held from now on";
    }
    EXPECT_EQ(Sprite::drawTimeRasterisations(), before + 3);

    Sprite::SetDrawNearestWhileRasterising(false);
    EXPECT_EQ(sprite->TextureFor(80, 40, uv)->width(), 80);
    EXPECT_EQ(Sprite::drawTimeRasterisations(), before + 4);
}

} // namespace
