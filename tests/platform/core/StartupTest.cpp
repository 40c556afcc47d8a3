// What a start-up relies on from the engine: finding the game's data, the log file, the crash report.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/CrashReport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

using namespace lq;
namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed with everything in it when the object goes out of
// scope.
struct Tmp {
    fs::path dir;
    Tmp() {
        // mkdtemp replaces the six X in place and creates the folder, so it needs a writable
        // string.
        std::string t = (fs::temp_directory_path() / "lq-startup-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    ~Tmp() {
        // The error code version is used because an exception must not leave a destructor; a
        // failed removal is ignored.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A folder that holds the game's resources (its main scene) and, when asked, fonts beside it.
    fs::path Data(const std::string& sub, bool fonts = false) const {
        fs::path root = dir / sub;
        fs::create_directories(root / "resources" / "scene");
        std::ofstream(root / "resources" / "scene" / "main.json") << "{}";
        if (fonts) {
            fs::create_directories(root / "fonts");
            std::ofstream(root / "fonts" / "DejaVuSans.ttf") << "font";
        }
        // Returns the resources folder, not its root, so the fonts are found from it as ../fonts.
        return root / "resources";
    }
};

// A file that cannot be opened reads as empty text, so the searches that follow fail with a plain
// message.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ResourceLocation, FoundFromTheProgramsFolderInOrderOfPreference) {
    Tmp t;
    // The variable may be set in the shell that runs the tests and would then win over the
    // program's folder.
    unsetenv("LARKENQUEST_RESOURCES");
    fs::path installed = t.Data("prefix/share/larkenquest", true);
    fs::create_directories(t.dir / "prefix/bin");
    const std::string prog = (t.dir / "prefix/bin/").string();

    // An installed tree: <prefix>/bin/ finds <prefix>/share/larkenquest and its fonts.
    auto loc = Resources::Locate("", prog);
    EXPECT_EQ(fs::path(loc.root), installed.lexically_normal());
    // lexically_normal folds the .. by text alone, so both sides have the same spelling before
    // they are compared.
    EXPECT_EQ(fs::path(loc.fontDir), (installed / ".." / "fonts").lexically_normal());

    // The environment wins over the program's folder, --resources over both.
    fs::path viaEnv = t.Data("env");
    setenv("LARKENQUEST_RESOURCES", viaEnv.c_str(), 1);
    EXPECT_EQ(fs::path(Resources::Locate("", prog).root), viaEnv.lexically_normal());
    fs::path viaOption = t.Data("option");
    // Asked while the variable is still set, which is what shows that the option wins over it.
    EXPECT_EQ(fs::path(Resources::Locate(viaOption.string(), prog).root), viaOption.lexically_normal());
    // The environment is shared by all tests in this process, so the variable must not stay set.
    unsetenv("LARKENQUEST_RESOURCES");

    // A folder named on the command line that holds nothing is not silently replaced.
    auto wrong = Resources::Locate((t.dir / "nowhere").string(), prog);
    EXPECT_TRUE(wrong.root.empty());
    // One place tried means the search stopped at the named folder and did not go on to the
    // installed one.
    EXPECT_EQ(wrong.tried.size(), 1u);
}

TEST(ResourceLocation, TheSourceTreeServesOnlyProgramsInTheBuildFolder) {
    Tmp t;
    unsetenv("LARKENQUEST_RESOURCES");
    // A copied program somewhere else finds nothing and says where it looked.
    auto lost = Resources::Locate("", (t.dir / "bin/").string());
    EXPECT_TRUE(lost.root.empty());
    ASSERT_EQ(lost.tried.size(), 2u);
    EXPECT_NE(lost.tried[0].find("share/larkenquest/resources"), std::string::npos);

    auto dev = Resources::Locate("", std::string(LQ_BINARY_DIR) + "/tests/");
    EXPECT_EQ(fs::path(dev.root), fs::path(LQ_RESOURCE_DIR).lexically_normal());
    EXPECT_EQ(fs::path(dev.fontDir), fs::path(LQ_FONT_DIR).lexically_normal());
    // A sibling folder whose name merely starts like the build folder's is not inside it.
    EXPECT_TRUE(Resources::Locate("", std::string(LQ_BINARY_DIR) + "-other/").root.empty());
}

TEST(LogFile, LinesAreStampedAndTheFileStaysUnderItsCap) {
    Tmp t;
    fs::path file = t.dir / "game.log";
    Log::SetFile(file.string(), 400);
    Log::Info("first line");
    // Read while the log is still in use, so a line has to be in the file by the time the call
    // returns.
    std::string text = Read(file);
    EXPECT_NE(text.find("Z [info] first line"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, 2), "20") << "each line starts with its UTC time: " << text;
    // The messages alone come to about 1,300 bytes against a cap of 400, so the file has to be
    // moved aside more than once.
    for (int i = 0; i < 40; ++i)
        Log::Warning("line " + std::to_string(i) + " of a long run of warnings");
    Log::SetFile("");
    // The 80 bytes leave room for one last line that goes over the cap.
    EXPECT_LE(fs::file_size(file), 400u + 80u);
    ASSERT_TRUE(fs::exists(file.string() + ".1")) << "the full file moves aside";
    EXPECT_NE(Read(file).find("line 39"), std::string::npos) << "the newest lines are kept";
}

TEST(LogConsole, ShowsWarningsAndErrorsUnlessVerbose) {
    testing::internal::CaptureStderr();
    Log::Info("quiet information");
    Log::Warning("a warning");
    Log::SetConsoleLevel(Log::Level::Info);
    Log::Info("verbose information");
    // Put back before the checks, so that later tests find the usual level whatever the result.
    Log::SetConsoleLevel(Log::Level::Warning);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("quiet information"), std::string::npos) << err;
    EXPECT_NE(err.find("[warning] a warning"), std::string::npos) << err;
    EXPECT_NE(err.find("verbose information"), std::string::npos) << err;
}

TEST(LogFile, AFileThatCannotBeOpenedIsSaidOnTheConsoleAndErrorsStillShow) {
    Tmp t;
    // The parent folder does not exist, so opening the file for writing fails.
    const std::string file = (t.dir / "no-such-folder" / "game.log").string();
    testing::internal::CaptureStderr();
    Log::SetFile(file);
    Log::Error("a stored win was refused");
    Log::SetFile("");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot open " + file), std::string::npos) << err;
    EXPECT_NE(err.find("[error] a stored win was refused"), std::string::npos) << err;

    // A quiet console still shows the errors a missing or full log file did not take.
    Log::SetQuiet(true);
    // Two ways to lose a line: the first path cannot be opened, while /dev/full opens but refuses
    // what is written to it for lack of space.
    for (const std::string& path : {file, std::string("/dev/full")}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStderr();
        Log::SetFile(path);
        Log::Warning("a passing warning");
        Log::Error("a second win was refused");
        Log::SetFile("");
        err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[error] a second win was refused"), std::string::npos) << err;
        EXPECT_EQ(err.find("a passing warning"), std::string::npos) << err;
    }
    // Quiet is a setting of the whole process, so it is taken back for the tests that follow.
    Log::SetQuiet(false);
}

TEST(CrashReportDeathTest, AFatalSignalLeavesAReportAndSaysWhere) {
    Tmp t;
    fs::path report = t.dir / "crash-report.txt";
    // The block runs in a child process, so the handler and the signal do not touch this one, and
    // the pattern is matched against the child's stderr. Reading the report afterwards relies on
    // the forked child sharing this path; the threadsafe style would run the test again with a new
    // folder.
    EXPECT_DEATH(
        {
            CrashReport::Install(report.string(), "9.9");
            std::raise(SIGSEGV);
        },
        "crash report is in .*crash-report.txt");
    std::string text = Read(report);
    // The version is the text given to Install, which shows that it reaches the report.
    EXPECT_NE(text.find("Larken Quest 9.9 stopped on SIGSEGV"), std::string::npos) << text;
    EXPECT_NE(text.find("Backtrace"), std::string::npos) << text;
}

} // namespace
