/*
 * Replaces a file in one step by writing to a hidden temporary file beside it and renaming that
 * over the target. The constructor opens the temporary file, Write appends to it and Commit closes
 * and renames it. The first failure goes through Fail, which stores the text and removes the
 * temporary file; from then on Write and Commit return false. Publish does the sync and rename for
 * a file that somebody else wrote.
 */
#include "platform/storage/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace lq {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText() {
    return std::strerror(errno);
}

std::string Folder(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    // A bare file name has no parent part, and open needs a real folder, hence ".".
    return dir.empty() ? "." : dir;
}

// The rename lives in the folder: sync it too, so the new name survives a power cut.
void SyncFolder(const std::string& path) {
    int dfd = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is not reported, since the rename has already taken effect by
    // then.
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

bool SyncFile(const std::string& file, std::string& why) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = ErrnoText();
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) why = ErrnoText();
    ::close(fd);
    return ok;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

} // namespace

AtomicFile::AtomicFile(std::string path, Durability durability)
    : path_(std::move(path)), durability_(durability) {
    static std::atomic<unsigned> counter{0};
    fs::path target(path_);
    // For /d/a.png in process 42 the first name is /d/.a.png.tmp-42-0. The process id separates
    // programs, and the counter separates objects within one.
    temp_ = (target.parent_path() / ("." + target.filename().string() + ".tmp-" + std::to_string(getpid()) +
                                     "-" + std::to_string(counter++)))
                .string();
    // O_EXCL refuses a name that already exists; created_ then stays false, so this object does
    // not unlink a file it did not make.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0)
        error_ = "writing " + path_ + " failed: cannot create " + temp_ + ": " + ErrnoText();
    else
        created_ = true;
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !committed_) ::unlink(temp_.c_str());
}

// Callers pass the errno text as the argument, so it is captured before close and unlink can
// overwrite errno. Clearing fd_ and created_ keeps the destructor from repeating the cleanup.
bool AtomicFile::Fail(const std::string& why) {
    if (error_.empty()) error_ = "writing " + path_ + " failed: " + why;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (created_) ::unlink(temp_.c_str());
    created_ = false;
    return false;
}

bool AtomicFile::Write(std::string_view bytes) {
    return Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes) {
    if (!ok() || fd_ < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked: if it takes 4 of 10, the next round sends 6 from
        // offset 4. A call interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(ErrnoText());
        done += size_t(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (!ok() || fd_ < 0 || committed_) return false;
    const bool durable = durability_ == Durability::Durable;
    // The data has to reach the disk before the rename, or a power cut could leave the new name
    // pointing at incomplete contents.
    if (durable && ::fsync(fd_) != 0) return Fail(ErrnoText());
    int fd = fd_;
    // Cleared before the close so that Fail does not close the same descriptor number again, which
    // another thread may have been given meanwhile.
    fd_ = -1;
    if (::close(fd) != 0) return Fail(ErrnoText());
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return Fail(ErrnoText());
    // From here on the temporary name no longer exists, and the destructor must not unlink it.
    committed_ = true;
    if (durable) SyncFolder(path_);
    return true;
}

bool AtomicFile::WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes,
                            std::string* error) {
    AtomicFile f(path);
    if (f.Write(bytes) && f.Commit()) return true;
    SetError(error, f.error());
    return false;
}

bool AtomicFile::WriteWhole(const std::string& path, std::string_view bytes, std::string* error) {
    return WriteWhole(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                      error);
}

bool AtomicFile::Publish(const std::string& temp, const std::string& path, std::string* error) {
    std::string why;
    if (SyncFile(temp, why) && ::rename(temp.c_str(), path.c_str()) == 0) {
        SyncFolder(path);
        return true;
    }
    // An empty reason means the sync went through and the rename failed, so errno is read now,
    // before unlink can change it.
    if (why.empty()) why = ErrnoText();
    ::unlink(temp.c_str());
    SetError(error, "writing " + path + " failed: " + why);
    return false;
}

} // namespace lq
