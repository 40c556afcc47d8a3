/*
 * Works out where the game keeps its files and reads, writes and deletes whole files there. Each
 * folder getter tries the path set by the program first, then the XDG variable, then a default
 * under the home folder, and creates the result before returning it. The set paths are the one
 * piece of shared state and sit behind a mutex. Writing is left to AtomicFile, whose error text is
 * logged here.
 */
#include "platform/storage/AppFolders.h"

#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lq {
namespace {

namespace fs = std::filesystem;

// Paths set by the program; an empty string means no override, which is how a setter called with
// "" restores the default.
struct Overrides {
    std::mutex mutex;
    std::string data, config, state, cache, pictures;
};
Overrides& State() {
    // Built on the first call, so it is ready even when another static object's constructor asks
    // for a folder.
    static Overrides o;
    return o;
}

// XDG asks to ignore relative values.
std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? std::string(v) : std::string();
}

// Tries $HOME, then the password database entry of the current user, then the system's temporary
// folder, so that callers have a base path even in a bare environment.
std::string Home() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    passwd pw{};
    passwd* found = nullptr;
    char buf[4096];
    // getpwuid_r stores its strings in buf, so the folder is copied into the returned string
    // before buf goes away. It can return 0 with found still null when the user has no entry.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    std::error_code ec;
    return fs::temp_directory_path(ec).string();
}

// The desktop's own setting, e.g. XDG_PICTURES_DIR="$HOME/Bilder".
std::string UserDirsPictures(const std::string& home) {
    std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = "XDG_PICTURES_DIR=\"";
    while (std::getline(in, line)) {
        // The size test rejects a line that ends right after the opening quote, which would
        // otherwise pass for the closing one.
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // Drops the 5 characters of $HOME: with home /home/u, $HOME/Bilder becomes /home/u/Bilder.
        // A value that is still relative is passed over and the search goes on.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}

std::string Ensure(std::string dir, const char* what) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        Log::Error(std::string("App folders: cannot create the ") + what + " folder " + dir + ": " +
                   ec.message());
    return dir;
}

// Returns a copy taken under the lock, so the caller can create folders without holding the mutex.
// The member pointer selects the field, which lets one function serve all five.
std::string Override(std::string Overrides::*field) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.*field;
}

void SetOverride(std::string Overrides::*field, const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.*field = path;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

} // namespace

std::string AppFolders::DataDir() {
    std::string dir = Override(&Overrides::data);
    if (dir.empty()) {
        std::string base = AbsoluteEnv("XDG_DATA_HOME");
        // XDG_DATA_HOME=/srv/data gives /srv/data/larkenquest; when it is unset and home is
        // /home/u, the result is /home/u/.local/share/larkenquest.
        dir = (base.empty() ? Home() + "/.local/share" : base) + "/larkenquest";
    }
    return Ensure(dir, "data");
}

void AppFolders::SetDataDir(const std::string& path) {
    SetOverride(&Overrides::data, path);
}

std::string AppFolders::ConfigDir() {
    std::string dir = Override(&Overrides::config);
    if (dir.empty()) {
        std::string base = AbsoluteEnv("XDG_CONFIG_HOME");
        dir = (base.empty() ? Home() + "/.config" : base) + "/larkenquest";
    }
    return Ensure(dir, "settings");
}

void AppFolders::SetConfigDir(const std::string& path) {
    SetOverride(&Overrides::config, path);
}

std::string AppFolders::StateDir() {
    std::string dir = Override(&Overrides::state);
    if (dir.empty()) {
        std::string base = AbsoluteEnv("XDG_STATE_HOME");
        dir = (base.empty() ? Home() + "/.local/state" : base) + "/larkenquest";
    }
    return Ensure(dir, "state");
}

void AppFolders::SetStateDir(const std::string& path) {
    SetOverride(&Overrides::state, path);
}

std::string AppFolders::CacheDir() {
    std::string dir = Override(&Overrides::cache);
    if (dir.empty()) {
        std::string base = AbsoluteEnv("XDG_CACHE_HOME");
        dir = (base.empty() ? Home() + "/.cache" : base) + "/larkenquest";
    }
    return Ensure(dir, "cache");
}

void AppFolders::SetCacheDir(const std::string& path) {
    SetOverride(&Overrides::cache, path);
}

std::string AppFolders::PicturesDir() {
    std::string dir = Override(&Overrides::pictures);
    // This folder belongs to the user and not to the game, so no larkenquest part is appended in
    // any of the cases.
    if (dir.empty()) dir = AbsoluteEnv("XDG_PICTURES_DIR");
    if (dir.empty()) {
        std::string home = Home();
        dir = UserDirsPictures(home);
        if (dir.empty()) dir = home + "/Pictures";
    }
    return Ensure(dir, "pictures");
}

void AppFolders::SetPicturesDir(const std::string& path) {
    SetOverride(&Overrides::pictures, path);
}

// Strips the slashes where the parts meet, then adds one: "/data//" and "/x" give "/data/x". An
// empty part adds no separator, so "" and "/x" give "x", and "/data/" and "" give "/data".
std::string AppFolders::JoinPath(std::string_view a, std::string_view b) {
    while (!b.empty() && b.front() == '/')
        b.remove_prefix(1);
    if (a.empty()) return std::string(b);
    std::string out(a);
    // Stops at one character so that the root "/" survives; "/" and "x" then give "/x".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    if (b.empty()) return out;
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

bool AppFolders::WriteFileAtomic(const std::string& path, std::string_view bytes) {
    return WriteFileAtomic(path,
                           std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool AppFolders::WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string error;
    if (AtomicFile::WriteWhole(path, bytes, &error)) return true;
    Log::Error(error);
    return false;
}

bool AppFolders::FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool AppFolders::DeleteFile(const std::string& path) {
    std::error_code ec;
    // Anything that is neither a regular file nor a link is left alone: a missing path counts as
    // success, a folder as failure. The link test also lets a dangling link be removed.
    if (!fs::is_regular_file(path, ec) && !fs::is_symlink(path, ec)) return !fs::exists(path, ec);
    // remove returns false without an error when the file vanished after the test above, and that
    // is still success.
    if (!fs::remove(path, ec) && ec) {
        Log::Error("Deleting " + path + " failed: " + ec.message());
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> AppFolders::ReadFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    // An empty file gives an empty vector, which callers can tell apart from the nullopt of a
    // missing one.
    std::vector<std::uint8_t> data;
    if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        Log::Error("Reading " + path + " failed: " + ErrnoText());
        return std::nullopt;
    }
    return data;
}

} // namespace lq
