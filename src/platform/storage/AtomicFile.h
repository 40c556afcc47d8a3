#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lq {

/// A file written whole or not at all: the bytes go to a temporary name in the target's folder,
/// and Commit syncs them, renames the temporary file over the target and syncs the folder, so a
/// reader (or a power cut) sees either the old file or the complete new one. Dropped without a
/// Commit, the temporary file is removed and the target stays as it was. Errors are returned as
/// text naming the file and the cause (nothing is logged here). One thread at a time per object.
class AtomicFile {
  public:
    /// What a Commit promises. Durable: the new file also survives a power cut. Cache: readers
    /// still see the old file or the whole new one, but the data is not flushed to the disk, so a
    /// power cut may leave the file short or missing; for files the program checks when it reads
    /// them and can make again (a raster cache), where waiting for the disk would only cost time.
    enum class Durability { Durable, Cache };

    /// Creates the temporary file next to `path` (its folder must exist).
    explicit AtomicFile(std::string path, Durability durability = Durability::Durable);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// False once anything failed; error() then says what.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }
    /// Where the bytes go until Commit.
    const std::string& tempPath() const { return temp_; }

    /// Appends bytes (for streamed writes, one call per chunk).
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view bytes);
    /// Puts the file in place; false (with error()) leaves the target untouched.
    bool Commit();

    /// The whole of `bytes` as `path`, in one call. On failure `error` (when given) says why.
    static bool WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes,
                           std::string* error = nullptr);
    static bool WriteWhole(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    /// Puts an already written file `temp` (in the same folder as `path`) in place the same way:
    /// sync, rename over `path`, sync the folder. On failure `temp` is removed.
    static bool Publish(const std::string& temp, const std::string& path, std::string* error = nullptr);

  private:
    bool Fail(const std::string& why);
    std::string path_, temp_, error_;
    Durability durability_;
    int fd_ = -1;
    bool created_ = false, committed_ = false;
};

} // namespace lq
