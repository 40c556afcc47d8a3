/*
 * Saves a picture into the pictures folder and keeps a record of the last successful share. Share
 * first reserves an empty file under a fresh name, then copies the source to a neighbouring
 * temporary name and renames that over the reserved one. The record and the counter change
 * together under one mutex after the file work is finished, so a failed share alters neither.
 */
#include "platform/services/ShareSheet.h"

#include "platform/core/Log.h"
#include "platform/net/DesktopOpen.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lq {
namespace {
// Reserves a fresh name in `dir` (O_EXCL), so two shares in the same second never collide.
fs::path ReserveName(const fs::path& dir, const std::string& ext) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // With stamp S and extension .png the names tried are larkenquest-S.png, larkenquest-S-1.png
    // and so on up to larkenquest-S-999.png.
    for (int n = 0; n < 1000; ++n) {
        std::string name = std::string("larkenquest-") + stamp + (n ? "-" + std::to_string(n) : "") + ext;
        fs::path p = dir / name;
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            return p;
        }
        // Another number helps when the name is taken, but not with other errors, such as a folder
        // without write permission.
        if (errno != EEXIST) break;
    }
    return {};
}
} // namespace

std::string ShareSheet::PicturesDir() {
    std::string dir = Settings::GetString("share.dir", "");
    if (!dir.empty()) return dir;
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return x;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/Pictures";
    return "Pictures";
}

bool ShareSheet::Share(const std::string& filePath, const std::string& subject, const std::string& text,
                       const std::string& title) {
    std::error_code ec;
    if (!fs::is_regular_file(filePath, ec)) {
        Log::Error("Share: picture " + filePath + " does not exist; nothing shared");
        return false;
    }
    fs::path dir = PicturesDir();
    fs::create_directories(dir, ec);
    std::string ext = fs::path(filePath).extension().string();
    fs::path target = ReserveName(dir, ext.empty() ? ".png" : ext);
    if (target.empty()) {
        Log::Error("Share: cannot create a file in " + dir.string() + ": " + std::strerror(errno));
        return false;
    }
    // Copied under a temporary name and put in place whole: the folder never shows a half-written
    // picture.
    fs::path temp = target;
    // A reserved a.png gets a.png.part beside it: Publish renames the file, and a rename cannot
    // cross file systems.
    temp += ".part";
    fs::copy_file(filePath, temp, fs::copy_options::overwrite_existing, ec);
    std::string error;
    if (ec || !AtomicFile::Publish(temp.string(), target.string(), &error)) {
        if (ec) error = ec.message();
        Log::Error("Share: cannot copy " + filePath + " to " + target.string() + ": " + error);
        fs::remove(temp, ec);
        // The reserved name is still an empty file here, so it has to go as well, or a failed
        // share would leave an empty picture behind.
        fs::remove(target, ec);
        return false;
    }
    Record r{filePath, fs::absolute(target, ec).string(), subject, text, title, false};
    Log::Info("Share: saved " + r.savedPath + " | subject: " + subject + " | text: " + text +
              " | title: " + title);
    if (Settings::GetBool("share.open", HasDesktopSession())) r.opened = DesktopOpen(r.savedPath);
    // Locked this late so that copying and opening do not hold up LastShare and ShareCount.
    std::lock_guard lock(mutex_);
    last_ = r;
    ++count_;
    return true;
}

std::optional<ShareSheet::Record> ShareSheet::LastShare() const {
    std::lock_guard lock(mutex_);
    return last_;
}

int ShareSheet::ShareCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

} // namespace lq
