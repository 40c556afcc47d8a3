// The one way the game writes a file: whole or not at all.
#include "platform/storage/AtomicFile.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lq {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Text(const std::string& path) {
    auto bytes = AppFolders::ReadFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
}

size_t Files(const TempDir& dir) {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dir.path()))
        n += e.is_regular_file();
    return n;
}

// Chunks streamed in (a download) show up only on Commit; a writer dropped half way leaves the
// old file as it was and no temporary behind.
TEST(AtomicFile, StreamedChunksAppearOnlyOnCommit) {
    TempDir dir;
    const std::string path = dir / "video.mp4";
    ASSERT_TRUE(AtomicFile::WriteWhole(path, std::string_view("old")));
    {
        AtomicFile f(path);
        ASSERT_TRUE(f.ok()) << f.error();
        EXPECT_EQ(fs::path(f.tempPath()).parent_path(), fs::path(path).parent_path());
        EXPECT_TRUE(f.Write(std::string_view("new ")));
        EXPECT_TRUE(f.Write(std::string_view("bytes")));
        EXPECT_EQ(Text(path), "old");
    }
    EXPECT_EQ(Text(path), "old");
    EXPECT_EQ(Files(dir), 1u) << "temporary left behind by a dropped writer";

    AtomicFile f(path);
    f.Write(std::string_view("new "));
    f.Write(std::string_view("bytes"));
    ASSERT_TRUE(f.Commit()) << f.error();
    EXPECT_EQ(Text(path), "new bytes");
    EXPECT_EQ(Files(dir), 1u);
    EXPECT_FALSE(f.Commit()) << "a second commit";
}

TEST(AtomicFile, ErrorsNameTheFileAndKeepTheOldOne) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(AtomicFile::WriteWhole(dir / "missing/x.json", std::string_view("x"), &error));
    EXPECT_NE(error.find(dir / "missing/x.json"), std::string::npos) << error;

    // A file written elsewhere under a temporary name is put in place the same way.
    const std::string target = dir / "picture.png";
    ASSERT_TRUE(AtomicFile::WriteWhole(target, std::string_view("old")));
    std::ofstream(dir / "picture.png.part") << "new";
    ASSERT_TRUE(AtomicFile::Publish(dir / "picture.png.part", target, &error)) << error;
    EXPECT_EQ(Text(target), "new");
    EXPECT_FALSE(fs::exists(dir / "picture.png.part"));
    EXPECT_FALSE(AtomicFile::Publish(dir / "gone.part", target, &error));
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_EQ(Text(target), "new");
}

} // namespace
} // namespace lq
