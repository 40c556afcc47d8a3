#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lq {

/// The program's command line.
struct Options {
    bool help = false;
    bool version = false;
    bool verbose = false; ///< information lines on the console too
    bool headless = false;
    bool autoplay = false;
    bool fresh = false; ///< start from an empty data folder (scenario tests)
    bool fullscreen = false;
    bool window = false; ///< with --script: play the script in a real window
    int width = 540, height = 960;
    bool sizeGiven = false;         ///< --size was given (else the stored or fitted window size is used)
    int levelFrom = 1, levelTo = 0; ///< autoplay range; 0 = the last shipped level
    int recordHint = 0;             ///< level to play in hint-recording mode (0 = off)
    int quitAfterFrames = 0;        ///< window: quit after this many frames (start-up timing; 0 = off)
    std::string dataDir;            ///< empty: the XDG data folder
    std::string script;             ///< headless driver script
    std::string resources;          ///< resource folder override
    std::vector<std::string> errors;

    static Options Parse(int argc, char** argv);
    static const char* Help();
};

} // namespace lq
