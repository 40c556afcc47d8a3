#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace lq {

/// Process-wide table of the desktop program's settings (key -> text). Filled once at start-up from
/// `--set key=value` arguments and the optional settings file; read from any thread afterwards.
/// Every address, key, fill rate and switch of the outside-service stand-ins lives here.
///
// clang-format off
/// | key                          | default                         | meaning                                                  |
/// |------------------------------|---------------------------------|----------------------------------------------------------|
/// | ads.interstitial.latency     | 5.0                             | seconds (driven ad clock) an interstitial load takes     |
/// | ads.interstitial.closeafter  | 0                               | seconds before the interstitial's close control appears  |
/// | ads.fill                     | 0.25                            | probability 0..1 that an interstitial load fills         |
/// | ads.seed                     | 1                               | seed of the ad network's fill draws                      |
/// | ads.video.length             | 5                               | seconds a rewarded video plays before it rewards         |
/// | ads.reward.fail              | false                           | every rewarded video fails to show                       |
/// | ads.autoclose                | false                           | overlays close themselves once closeable (headless runs) |
/// | remoteconfig.url             | "" (remote config off)          | address of the remote configuration JSON document        |
/// | remoteconfig.throttle.max    | 5                               | network fetches allowed within one throttle window       |
/// | remoteconfig.throttle.window | 3600                            | seconds of the throttle window                           |
/// | messaging.poll               | 1.0                             | seconds between scans of the messaging inbox             |
/// | messaging.permission         | granted                         | answer to the notification permission request (denied)   |
/// | services.dependency          | Available                       | forced dependency status name (e.g. UnavailableOther)    |
/// | share.dir                    | $XDG_PICTURES_DIR or ~/Pictures | folder the shared pictures are copied to                 |
/// | share.open                   | true with a DISPLAY             | hand the shared picture to xdg-open                      |
/// | url.open                     | true with a DISPLAY             | open URLs with xdg-open (false: only record them)        |
/// | net.reachable                | auto                            | auto (look at interfaces), lan, carrier or none          |
/// | http.connecttimeout          | 15                              | seconds to connect before a request fails                |
/// | http.lowspeedtime            | 30                              | seconds under 1 byte/s before a transfer is abandoned    |
/// | http.maxbytes                | 268435456                       | largest response body kept in memory                     |
/// | pause.onfocusloss            | true                            | pause the game while its window is not focused           |
/// | links.homepage               | the game's own page             | page the rate and store links open                       |
/// | window.width, window.height  | fitted to the screen            | size of the window (kept by the game on exit)            |
/// | window.fullscreen            | false                           | start full screen (kept by the game on F11/Alt+Enter)    |
/// | render.driver                | auto                            | software, accelerated (OpenGL) or auto: the GPU's if any |
// clang-format on
class Settings {
  public:
    /// Name of the optional settings file in the data folder.
    static constexpr const char* kFileName = "settings.json";

    static void Set(const std::string& key, const std::string& value);
    static bool Has(const std::string& key);
    static void Clear();
    static std::map<std::string, std::string> All();

    /// Typed reads: a missing key gives the default; an unreadable value gives the default and one
    /// error line naming the key (once per key, so per-frame reads do not flood the log).
    static std::string GetString(const std::string& key, const std::string& def = "");
    static float GetFloat(const std::string& key, float def);
    static int GetInt(const std::string& key, int def);
    /// true/false, 1/0, yes/no, on/off (any case).
    static bool GetBool(const std::string& key, bool def);

    /// Takes every `--set key=value` (or `--set=key=value`) out of the arguments and returns the
    /// remaining ones in order (argv[0] included). A malformed pair is reported and skipped.
    static std::vector<std::string> ParseArgs(int argc, const char* const* argv);

    /// Reads a JSON object file of settings. Keys already present (from the command line) win. A
    /// missing file is not an error (returns false quietly); an unreadable or malformed one, or one
    /// that is not an object, is reported in one line and changes nothing. Members that are not a
    /// string, number or boolean are skipped (one line names them all); the rest are taken. Numbers
    /// and booleans are stored as their text.
    static bool LoadFile(const std::string& path);

    /// Writes `values` (an object of strings, numbers and booleans) into the settings file at
    /// `path`, keeping every other setting the file holds. A file that LoadFile could not take
    /// whole (not JSON, not an object, members of other types) is repaired: the settings that
    /// could be read are kept and the old file is copied to `path` + ".broken" first. A file that
    /// is there but cannot be read is left as it is. False (with one line naming the file) when
    /// nothing was written.
    static bool MergeIntoFile(const std::string& path, const nlohmann::json& values);
};

} // namespace lq
