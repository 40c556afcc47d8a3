/*
 * Forwards video decoding to a codec object that comes from a shared library loaded at run time.
 * The first call that needs the library tries a list of candidate paths, and the outcome, good or
 * bad, is kept for the rest of the process. Opening a file makes a new codec through the library's
 * factory, and size, length and frame requests go to it until it is closed; with no codec they
 * answer 0 or false. The looping flag is held outside the codec, so it outlives each one.
 */
#include "platform/audio/VideoDecoder.h"

#include "platform/audio/VideoCodec.h"
#include "platform/core/Log.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace lq {
namespace {

using Factory = VideoCodec* (*)();

struct Module {
    Factory create = nullptr;
    std::string error; // why it could not be loaded
};

// Reads the link to the running executable, so the working directory does not matter. An
// unreadable link gives an empty string, and ModuleCandidates then leaves out both paths relative
// to the program.
std::string ProgramDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

const Module& LoadModule() {
    static Module module;
    static std::once_flag once;
    // Threads arriving during the first search wait for it to end, and nothing writes `module`
    // afterwards, so the returned reference can be read without a lock. Failure is final too:
    // later calls get the stored error with no new search or log line.
    std::call_once(once, [] {
        std::string tried;
        for (const std::string& path : VideoDecoder::ModuleCandidates()) {
            std::error_code ec;
            if (!std::filesystem::exists(path, ec)) {
                // Two absent candidates a and b give "a (missing), b (missing)".
                tried += (tried.empty() ? "" : ", ") + path + " (missing)";
                continue;
            }
            // Kept for the whole run: decoders may be alive on any thread until the end.
            void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                // Reading dlerror also clears it, so the pointer is fetched once and then tested.
                const char* why = ::dlerror();
                tried += (tried.empty() ? "" : ", ") + path + " (" + (why ? why : "cannot load") + ")";
                continue;
            }
            auto create = reinterpret_cast<Factory>(::dlsym(handle, LQ_VIDEO_CODEC_FACTORY));
            if (!create) {
                tried += (tried.empty() ? "" : ", ") + path + " (not a video module)";
                ::dlclose(handle);
                continue;
            }
            module.create = create;
            return;
        }
        module.error = "the video module could not be loaded: " + (tried.empty() ? "nowhere to look" : tried);
        Log::Error("Videos are off: " + module.error);
    });
    return module;
}

} // namespace

std::vector<std::string> VideoDecoder::ModuleCandidates() {
    // A non-empty variable replaces the whole list, so nothing else is tried if that file fails to
    // load.
    if (const char* forced = std::getenv("LQ_VIDEO_MODULE"); forced && *forced) return {forced};
    std::vector<std::string> out;
    const std::string dir = ProgramDir();
    if (!dir.empty()) {
        out.push_back(dir + "/liblq_video.so");
        out.push_back(dir + "/../lib/larkenquest/liblq_video.so");
    }
#ifdef LQ_VIDEO_MODULE_PATH
    out.push_back(LQ_VIDEO_MODULE_PATH);
#endif
    return out;
}

bool VideoDecoder::Available(std::string* why) {
    const Module& m = LoadModule();
    if (!m.create && why) *why = m.error;
    return m.create != nullptr;
}

VideoDecoder::VideoDecoder() = default;
// Defined here because deleting the codec needs its full type, which the header only
// forward-declares.
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::OpenQuietly(const std::string& path, std::string& why) {
    Close();
    const Module& m = LoadModule();
    if (!m.create) {
        why = m.error;
        return false;
    }
    std::unique_ptr<VideoCodec> codec(m.create());
    if (!codec) {
        why = "the video module made no decoder";
        return false;
    }
    // A new codec does not know of an earlier SetLooping call.
    codec->SetLooping(looping_);
    if (!codec->Open(path, why)) return false;
    path_ = path;
    codec_ = std::move(codec);
    return true;
}

bool VideoDecoder::Open(const std::string& path) {
    std::string why;
    if (OpenQuietly(path, why)) return true;
    Log::Error("VideoDecoder: cannot open '" + path + "': " + why);
    return false;
}

bool VideoDecoder::Open(const std::string& path, std::string* why) {
    std::string reason;
    if (OpenQuietly(path, reason)) return true;
    if (why) *why = "cannot open '" + path + "': " + reason;
    return false;
}

void VideoDecoder::Close() {
    codec_.reset();
    path_.clear();
}
bool VideoDecoder::IsOpen() const {
    return codec_ != nullptr;
}
int VideoDecoder::Width() const {
    return codec_ ? codec_->Width() : 0;
}
int VideoDecoder::Height() const {
    return codec_ ? codec_->Height() : 0;
}
double VideoDecoder::Duration() const {
    return codec_ ? codec_->Duration() : 0;
}

void VideoDecoder::SetLooping(bool looping) {
    looping_ = looping;
    if (codec_) codec_->SetLooping(looping);
}
bool VideoDecoder::Looping() const {
    return looping_;
}

bool VideoDecoder::FrameAt(double seconds, std::vector<uint8_t>& rgba) {
    std::string error;
    const bool ok = FrameAt(seconds, rgba, &error);
    if (!error.empty()) Log::Error("VideoDecoder: " + error);
    return ok;
}

bool VideoDecoder::FrameAt(double seconds, std::vector<uint8_t>& rgba, std::string* error) {
    if (!codec_) return false;
    std::string trouble;
    const bool ok = codec_->FrameAt(seconds, rgba, trouble);
    // Written only when there is trouble, so callers should pass in an empty string.
    if (!trouble.empty() && error) *error = trouble;
    return ok;
}

bool VideoDecoder::Probe(const std::string& path, std::string* why) {
    VideoDecoder d;
    std::string reason;
    if (!d.OpenQuietly(path, reason)) {
        if (why) *why = reason;
        return false;
    }
    std::vector<uint8_t> rgba;
    std::string error;
    // A file can open and still yield no frame, so the first one is decoded as well.
    if (!d.codec_->FrameAt(0, rgba, error)) {
        if (why) *why = error.empty() ? "no frame decodes" : error;
        return false;
    }
    return true;
}

} // namespace lq
