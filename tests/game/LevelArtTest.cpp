// A level's pictures prepared before it loads: the frame that first draws it rasterises nothing.
#include <filesystem>

#include "game/ShellHarness.h"
#include "game/UIController.h"
#include "gamecore/SectionSettings.h"
#include "platform/core/Resources.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/Window.h"
#include "screens/ItemLevel.h"
#include "screens/ListLevel.h"

namespace lq {
namespace {

using test::ShellHarness;
namespace fs = std::filesystem;

// Turned, scaled and nested sprites, a stretched one and one that only shows later.
std::string ArtLevel(float scale) {
    // to_string gives a plain decimal, 1.7 becoming "1.700000", which can be pasted into the JSON
    // as a number. Big and Later take this scale; Small always stands at 0.5 × 1.3 = 0.65, so two
    // levels built here share its size.
    const std::string s = std::to_string(scale);
    return R"({"name": "ArtLevel", "components": [{"type": "LevelContent", "ObjHint": "Hint", "stt": "stt"}],
  "children": [
    {"name": "Hint", "active": false, "components": [{"type": "handHint"}]},
    {"name": "stt"},
    {"name": "Big", "transform": {"position": [0, 2, 0], "rotation": 30, "scale": )" +
           s + R"(},
     "components": [{"type": "SpriteRenderer", "sprite": "sprites/common/cake.svg"}]},
    {"name": "Group", "transform": {"scale": 0.5}, "children": [
      {"name": "Small", "transform": {"scale": [1.3, 1.3, 1]},
       "components": [{"type": "SpriteRenderer", "sprite": "sprites/common/coin.svg", "size": [2, 1]}]}]},
    {"name": "Later", "active": false, "transform": {"scale": )" +
           s + R"(},
     "components": [{"type": "SpriteRenderer", "sprite": "sprites/common/gold_bar.svg"}]}
  ]})";
}

// Gives each test an empty raster cache of its own and a headless window, with level 4 on screen
// and art levels 5 and 6 ready to load. The tests then compare the number of cached files, or the
// count of rasterisations made while drawing, with a value taken just before the step under test.
class LevelArt : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lq-level-art-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer,
        // and the pattern then holds the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        cache = pattern;
        // Set before Launch() so that rasters made from the first frame on go to this folder and
        // not to an earlier one.
        Sprite::SetRasterCache(cache);
        window = Window::CreateHeadless(540, 960);
        h.SetLevel(5, ArtLevel(1.7f));
        h.SetLevel(6, ArtLevel(2.9f));
        h.Launch();
        h.scene()->GetOrAddSystem<RenderSystem>()->present = false; // drawn as in a window
        h.gc()->LoadLevel(4); // a level without art: the HUD is drawn from here on
        // Drawing the HUD here puts its rasters in the cache before a test takes its first count,
        // so a later difference comes from the level's art.
        h.Frames(2);
    }
    void TearDown() override {
        // The cache folder is a static setting that outlives the fixture, so it is changed before
        // the folder is deleted.
        Sprite::SetRasterCache("");
        std::error_code ec;
        fs::remove_all(cache, ec);
    }
    size_t Files() const {
        size_t n = 0;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty range and a count of
        // 0 instead of an exception.
        for (auto& e : fs::directory_iterator(cache, ec))
            n += e.path().extension() == ".raster";
        return n;
    }
    std::string cache;
    std::unique_ptr<Window> window;
    // Declared after the window and so destroyed before it, which means the scene goes while the
    // window still exists.
    ShellHarness h;
};

TEST_F(LevelArt, APreparedLevelDrawsWithoutRasterising) {
    const size_t before = Files();
    GameObject* shown = h.Level();
    h.gc()->PrepareLevel(5);
    h.Frame();
    // The files are written apart from the test's own steps, so counting them without this wait
    // could come too early.
    Sprite::WaitForPreparedRasters();
    EXPECT_EQ(Files(), before + 3) << "one raster per sprite and size, the hidden one too";
    EXPECT_EQ(h.Level(), shown) << "preparing leaves the level being played alone";

    // The counter is a running total over the process, so only its change from this value says
    // anything.
    const uint64_t drawn = Sprite::drawTimeRasterisations();
    h.gc()->LoadLevel(5);
    h.Frames(2);
    ASSERT_NE(h.Level(), nullptr);
    EXPECT_EQ(Sprite::drawTimeRasterisations(), drawn);
    // Later is inactive in the template and was not drawn by the two frames above; showing it must
    // find the raster made during the preparation.
    h.Level()->transform()->Find("Later")->gameObject()->SetActive(true);
    h.Frames(2);
    EXPECT_EQ(Sprite::drawTimeRasterisations(), drawn);

    // The same art at other sizes, not prepared, is rasterised while drawing.
    h.gc()->LoadLevel(6);
    h.Frames(2);
    // This is the counter-check: it proves that the counter does move, so the equal values above
    // are not equal for want of drawing.
    EXPECT_GT(Sprite::drawTimeRasterisations(), drawn);
}

// Pictures made for a level that is then not the one loaded (the player went to the list and chose
// another) go with it; the loaded level's hidden ones wait for when they show.
TEST_F(LevelArt, PicturesPreparedForAnotherLevelAreLetGo) {
    h.gc()->PrepareLevel(5);
    h.Frame();
    Sprite::WaitForPreparedRasters();
    ASSERT_EQ(Sprite::preparedRasterCount(), 3u);
    h.gc()->LoadLevel(5);
    h.Frames(2);
    // Drawing takes Big and Small out of the three waiting pictures, 3 - 2 = 1, and leaves Later.
    EXPECT_EQ(Sprite::preparedRasterCount(), 1u) << "the hidden one, not drawn yet";

    h.gc()->PrepareLevel(6);
    h.Frame();
    Sprite::WaitForPreparedRasters();
    // Small has the same size as in level 5, so the number waiting need not be three again; the
    // test asks only that there is something to let go.
    EXPECT_GT(Sprite::preparedRasterCount(), 0u);
    h.gc()->LoadLevel(4);
    h.Frames(2);
    EXPECT_EQ(Sprite::preparedRasterCount(), 0u);
}

// The copy kept for the share picture stands under a parent of its own, at sizes of its own.
TEST_F(LevelArt, TheSharePicturesCopyIsPreparedAtItsOwnSize) {
    GameObject* copyParent = h.gc()->captureParent.get();
    ASSERT_NE(copyParent, nullptr);
    // The parent is scaled before PrepareLevel because the sizes to prepare depend on it: Big's
    // 1.7 becomes 1.7 × 0.6 = 1.02 for the copy.
    copyParent->transform()->SetLocalScale({0.6f, 0.6f, 1});
    h.gc()->PrepareLevel(5);
    h.Frame();
    Sprite::WaitForPreparedRasters();
    const uint64_t drawn = Sprite::drawTimeRasterisations();
    h.gc()->LoadLevel(5);
    h.Frames(2);
    EXPECT_EQ(Sprite::drawTimeRasterisations(), drawn);
}

TEST_F(LevelArt, WhatThePreparedLevelUsesOutlivesTheUnloadBeforeItAndNoLonger) {
    h.gc()->PrepareLevel(5);
    h.Frame();
    // A weak pointer, so that the test itself does not keep the sprite alive and spoil the expiry
    // check at the end.
    std::weak_ptr<Sprite> cake = Resources::Load<Sprite>("sprites/common/cake.svg");
    ASSERT_FALSE(cake.expired()) << "kept since the preparation";
    h.gc()->LoadLevel(5);
    h.Frames(2);
    // Had the sprite been freed, lock() would give null while Load returned a new object, so
    // equality means it is still the same one.
    EXPECT_EQ(Resources::Load<Sprite>("sprites/common/cake.svg"), cake.lock()) << "not loaded again";

    h.gc()->LoadLevel(4);
    h.Frames(2);
    Resources::UnloadUnusedAssets();
    EXPECT_TRUE(cake.expired()) << "nothing keeps it once a level without it is built";
}

TEST_F(LevelArt, ALevelPickedFromTheListIsPreparedBehindTheFade) {
    // The list is opened again after this, so that it has a tile for level 5.
    SectionSettings::SetLastLevel(6);
    ListLevel* list = h.ui()->listLevel;
    list->OnOpen(false);
    h.Frame();
    ASSERT_GE(list->listItemLevel.size(), 5u);
    ItemLevel* tile = list->listItemLevel[4];
    ASSERT_EQ(tile->ID, 5);
    const size_t before = Files();
    tile->OnLevelButtonClick();
    ASSERT_TRUE(h.FadeShown());
    EXPECT_NE(h.gc()->currentLevelID, 5) << "the fade is still darkening";
    // Waiting without running a frame holds the fade where it is, so the files counted next were
    // made before the level loads.
    Sprite::WaitForPreparedRasters();
    EXPECT_EQ(Files(), before + 3);
    const uint64_t drawn = Sprite::drawTimeRasterisations();
    h.FinishFade();
    h.Frames(2);
    EXPECT_EQ(h.gc()->currentLevelID, 5);
    EXPECT_EQ(Sprite::drawTimeRasterisations(), drawn);
}

TEST_F(LevelArt, ASkipPreparesTheLevelItSkipsTo) {
    const size_t before = Files();
    // The fixture left level 4 as the current one, so the skip leads to level 5, the first with
    // art.
    h.gc()->SkipPastCurrentLevel();
    EXPECT_EQ(h.gc()->currentLevelID, 5);
    h.Frame();
    Sprite::WaitForPreparedRasters();
    EXPECT_EQ(Files(), before + 3);
}

TEST_F(LevelArt, AWinPreparesTheNextLevelAndAMissingOneNothing) {
    const size_t before = Files();
    h.gc()->DoWin();
    h.Advance(3.0f);
    Sprite::WaitForPreparedRasters();
    // At least three, not exactly three, because the popup drawn during these seconds may add
    // rasters of its own.
    EXPECT_GE(Files(), before + 3) << "level 5 prepared behind the ending and the popup";

    h.RemoveLevel(7);
    const size_t now = Files();
    // Three ids without a template: 7 has just lost its file, and 0 and 81 lie on either side of
    // the levels 1 to 80.
    h.gc()->PrepareLevel(7);
    h.gc()->PrepareLevel(0);
    h.gc()->PrepareLevel(81);
    h.Frame();
    Sprite::WaitForPreparedRasters();
    EXPECT_EQ(Files(), now);
}

} // namespace
} // namespace lq
