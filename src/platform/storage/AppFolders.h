#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lq {

/// The folders the game keeps files in, and whole-file reads and writes. Getters create the folder
/// when it is missing (a failure is logged and the path still returned). Safe from any thread.
class AppFolders {
  public:
    /// Persistent data: $XDG_DATA_HOME/larkenquest, else ~/.local/share/larkenquest.
    static std::string DataDir();
    /// Used as given (no "larkenquest" appended); empty goes back to the default. The program's --data-dir.
    static void SetDataDir(const std::string& path);

    /// Settings the player can edit: $XDG_CONFIG_HOME/larkenquest, else ~/.config/larkenquest.
    static std::string ConfigDir();
    static void SetConfigDir(const std::string& path);

    /// Logs and crash reports: $XDG_STATE_HOME/larkenquest, else ~/.local/state/larkenquest.
    static std::string StateDir();
    static void SetStateDir(const std::string& path);

    /// Temporary cache: $XDG_CACHE_HOME/larkenquest, else ~/.cache/larkenquest.
    static std::string CacheDir();
    static void SetCacheDir(const std::string& path);

    /// The user's pictures folder: $XDG_PICTURES_DIR, else the entry in ~/.config/user-dirs.dirs,
    /// else ~/Pictures.
    static std::string PicturesDir();
    static void SetPicturesDir(const std::string& path);

    /// `a` + "/" + `b` with exactly one separator; a leading "/" of `b` does not make it absolute.
    static std::string JoinPath(std::string_view a, std::string_view b);

    /// Writes the whole file under a temporary name in the same folder, syncs it and renames it over
    /// `path`, so readers see either the old file or the complete new one. False (logged) on failure,
    /// leaving any old file untouched.
    static bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes);
    static bool WriteFileAtomic(const std::string& path, std::string_view bytes);

    /// True for an existing regular file (not a folder).
    static bool FileExists(const std::string& path);
    /// True when the file is gone afterwards, including when it never existed.
    static bool DeleteFile(const std::string& path);
    /// The whole file, or nothing when it is missing or unreadable (an unreadable one is logged).
    static std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path);
};

} // namespace lq
