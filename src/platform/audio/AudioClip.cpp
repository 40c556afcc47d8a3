/*
 * Loads sound files and decides how each one will be played. LoadFile reads the bytes and takes
 * the length from the OGG or WAV header, then picks a route: long clips become a mixer stream,
 * short ones keep their bytes until chunk() decodes them, and files whose header cannot be read
 * are decoded at once. Without an audio device only the header data is kept, so the clip has a
 * length but no sound. A static initialiser registers LoadFile with Resources.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace lq {

namespace {

// Assembles the value byte by byte, so it works at unaligned positions and on hosts of either byte
// order. The bytes 44 AC 00 00 (hex) give 44100.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct HeaderInfo {
    float length = 0;
    int frequency = 0;
    int channels = 0;
};

// An empty file counts as read and gives an empty vector; the parsers' size checks then reject it.
bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// RIFF/WAVE: the "fmt " chunk gives the frame size and rate, the "data" chunk the sample bytes.
bool ParseWav(const std::vector<uint8_t>& b, HeaderInfo& info) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    uint32_t rate = 0, blockAlign = 0, channels = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* c = b.data() + pos;
        uint32_t size = U32(c + 4);
        // The chunk body starts 8 bytes in, after the id and size, so the channel count at body
        // offset 2 is read from c + 10 and the frame size at body offset 12 from c + 20.
        if (std::memcmp(c, "fmt ", 4) == 0 && pos + 8 + 16 <= b.size()) {
            channels = U16(c + 10);
            rate = U32(c + 12);
            blockAlign = U16(c + 20);
        } else if (std::memcmp(c, "data", 4) == 0) {
            // The format must be known before the samples can be measured; this also keeps zero
            // out of the two divisions below.
            if (!rate || !blockAlign) return false;
            // A truncated file holds fewer bytes than its header claims; count what is there.
            size_t avail = std::min<size_t>(size, b.size() - pos - 8);
            info.frequency = int(rate);
            info.channels = int(channels);
            // With 4-byte frames at 44100 Hz, 176400 bytes are 44100 frames, or 1 second. The
            // integer division drops an incomplete last frame.
            info.length = float(double(avail / blockAlign) / rate);
            return true;
        }
        pos += 8 + size + (size & 1);
    }
    return false;
}

// Ogg Vorbis: the identification header on the first page gives the rate; the granule position of
// the last page is the total number of samples per channel.
bool ParseOgg(const std::vector<uint8_t>& b, HeaderInfo& info) {
    if (b.size() < 64 || std::memcmp(b.data(), "OggS", 4) != 0) return false;
    const uint8_t segments = b[26];
    // Byte 26 counts the entries of the segment table that follows it, so the first packet starts
    // after 27 fixed bytes plus the table; with one segment that is offset 28.
    size_t packet = 27 + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || std::memcmp(b.data() + packet + 1, "vorbis", 6) != 0)
        return false;
    info.channels = b[packet + 11];
    info.frequency = int(U32(b.data() + packet + 12));
    if (info.frequency <= 0) return false;
    // Searches backwards so that the first usable match is the last page. The 64-byte minimum
    // above keeps the start position from wrapping below zero.
    for (size_t pos = b.size() - 4; pos-- > 0;) {
        if (std::memcmp(b.data() + pos, "OggS", 4) != 0 || pos + 14 > b.size()) continue;
        int64_t granule = 0;
        // The granule position is eight little-endian bytes at offset 6 of the page, read here
        // from the highest down. A value of 441000 at 44100 Hz gives 10 seconds.
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | b[pos + 6 + size_t(i)];
        if (granule < 0) continue; // -1: a page on which no packet ends
        info.length = float(double(granule) / info.frequency);
        return true;
    }
    return false;
}

} // namespace

AudioClip::~AudioClip() {
    if (chunk_) Mix_FreeChunk(chunk_);
    if (music_) Mix_FreeMusic(music_);
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(std::string name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length_ = std::max(0.0f, seconds);
    return c;
}

// Const for callers, but it changes the mutable members. The bytes are moved out before decoding,
// so a failed decode is logged once and not tried again; from then on the clip has no data and
// silent() is true.
Mix_Chunk* AudioClip::chunk() const {
    if (chunk_ || undecoded_.empty()) return chunk_;
    std::vector<uint8_t> bytes = std::move(undecoded_);
    undecoded_.clear();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 makes the mixer close the SDL_RWops, whether or not the load succeeds.
    chunk_ = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk_) Log::Error(path_ + ": not a playable sound (" + Mix_GetError() + "); it stays silent");
    return chunk_;
}

float AudioClip::HeaderLength(const std::string& fullPath) {
    std::vector<uint8_t> bytes;
    HeaderInfo info;
    if (!ReadAll(fullPath, bytes) || !(ParseOgg(bytes, info) || ParseWav(bytes, info))) return -1;
    return info.length;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& fullPath, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = fullPath + ": " + why;
        return nullptr;
    };
    std::vector<uint8_t> bytes;
    if (!ReadAll(fullPath, bytes)) return fail("missing or unreadable sound file");
    HeaderInfo info;
    bool parsed = ParseOgg(bytes, info) || ParseWav(bytes, info);

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::filesystem::path(fullPath).stem().string();
    clip->length_ = info.length;
    clip->frequency_ = info.frequency;
    clip->channels_ = info.channels;

    // The comparison is strict, so a clip of exactly kStreamSeconds takes the in-memory route.
    if (parsed && info.length > kStreamSeconds && AudioSystem::EnsureDevice()) {
        // Long tracks (music) are decoded while they play, not held whole as samples.
        clip->music_ = Mix_LoadMUS(fullPath.c_str());
        if (!clip->music_) return fail(std::string("not a playable sound (") + Mix_GetError() + ")");
        return clip;
    }
    if (parsed && AudioSystem::EnsureDevice()) {
        // The path is kept for the message chunk() logs if the delayed decode fails.
        clip->path_ = fullPath;
        clip->undecoded_ = std::move(bytes);
        return clip;
    }
    // No header length is available on this route, so the file is decoded now and measured from
    // its samples.
    if (AudioSystem::EnsureDevice()) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) return fail(std::string("not a playable sound (") + Mix_GetError() + ")");
        clip->chunk_ = chunk;
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
            // The chunk is converted to the device format; its byte count is the exact length.
            int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
            // For 16-bit stereo at 44100 Hz, 176400 bytes / (44100 × 2 × 2) gives 1 second.
            clip->length_ = float(double(chunk->alen) / (double(freq) * channels * bytesPerSample));
        }
        return clip;
    }
    // Reached only when no device is open. With no decoder to ask, a readable header is the one
    // proof that the file is a sound.
    if (!parsed) return fail("not an OGG Vorbis or WAV sound");
    return clip;
}

namespace {
const bool g_clipLoader = [] {
    Resources::RegisterLoader(
        std::type_index(typeid(AudioClip)),
        [](const std::string& path, std::string& err) {
            return std::static_pointer_cast<Asset>(AudioClip::LoadFile(Resources::FullPath(path), &err));
        },
        /*degrades=*/true);
    return true;
}();
} // namespace

} // namespace lq
