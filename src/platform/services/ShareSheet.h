#pragma once
#include <mutex>
#include <optional>
#include <string>

namespace lq {

/// Stand-in for the native share sheet: the picture is copied into the pictures folder under a
/// new name (it never replaces an earlier share), subject, text and title are logged, and the copy
/// is handed to the desktop (xdg-open) when setting share.open is true (default: with a DISPLAY).
class ShareSheet {
  public:
    struct Record {
        std::string source;
        std::string savedPath;
        std::string subject, text, title;
        bool opened = false; ///< handed to xdg-open (and it started)
    };

    /// Returns false, with an error line, when the file cannot be read or the copy cannot be written.
    bool Share(const std::string& filePath, const std::string& subject, const std::string& text,
               const std::string& title);
    std::optional<Record> LastShare() const;
    int ShareCount() const;
    /// Setting share.dir, else $XDG_PICTURES_DIR, else ~/Pictures.
    static std::string PicturesDir();

  private:
    mutable std::mutex mutex_;
    std::optional<Record> last_;
    int count_ = 0;
};

} // namespace lq
