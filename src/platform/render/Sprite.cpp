#include "platform/render/Sprite.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string_view>
#include <vector>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <thread>
#endif

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"
#include "platform/render/RenderInternal.h"
#include "platform/storage/AtomicFile.h"

namespace lq {

using namespace render_internal;

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float ppu) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = ppu > 0 ? ppu : 60.0f;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vector2 pivot, float ppu) {
    Rect r(0, 0, float(texture ? texture->width() : 0), float(texture ? texture->height() : 0));
    return Create(std::move(texture), r, pivot, ppu);
}

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The quoted value of attribute `name` in an element's start tag; false when it is not there.
bool AttributeValue(const std::string& tag, const char* name, std::string& value) {
    const size_t n = std::strlen(name);
    for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !IsSpace(tag[at - 1])) continue; // part of a longer name ("stroke-width")
        size_t i = at + n;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        size_t close = tag.find(tag[i], i + 1);
        if (close == std::string::npos) return false;
        value = tag.substr(i + 1, close - i - 1);
        return true;
    }
    return false;
}

// A length attribute of the <svg> element in pixels; 0 when missing or not plain pixels ("100%").
float SvgLength(const std::string& tag, const char* name) {
    std::string v;
    if (!AttributeValue(tag, name, v)) return 0;
    size_t b = 0, e = v.size();
    while (b < e && IsSpace(v[b]))
        ++b;
    while (e > b && IsSpace(v[e - 1]))
        --e;
    if (e - b > 2 && v.compare(e - 2, 2, "px") == 0) e -= 2;
    while (e > b && IsSpace(v[e - 1]))
        --e;
    if (b == e) return 0;
    for (size_t i = b; i < e; ++i)
        if (!(std::isdigit((unsigned char)v[i]) || v[i] == '.')) return 0;
    return std::strtof(v.c_str() + b, nullptr);
}

// The four numbers of a viewBox ("0 0 120 80" or with commas).
bool ViewBox(const std::string& tag, float box[4]) {
    std::string v;
    if (!AttributeValue(tag, "viewBox", v)) return false;
    const char* p = v.c_str();
    for (int k = 0; k < 4; ++k) {
        while (*p && (IsSpace(*p) || *p == ','))
            ++p;
        char* end = nullptr;
        box[k] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
    }
    return true;
}

// Size of an SVG document in its own pixels: width/height attributes, else the viewBox.
bool SvgSize(const std::string& text, float& w, float& h) {
    size_t start = text.find("<svg");
    if (start == std::string::npos) return false;
    size_t end = text.find('>', start);
    if (end == std::string::npos) return false;
    std::string tag = text.substr(start, end - start);
    w = SvgLength(tag, "width");
    h = SvgLength(tag, "height");
    if (w > 0 && h > 0) return true;
    float box[4];
    if (!ViewBox(tag, box)) return false;
    w = box[2];
    h = box[3];
    return w > 0 && h > 0;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Rasterised sizes come in steps of 2^(1/4): close enough to look sharp, few enough to cache.
constexpr int kMinBucket = -24, kMaxBucket = 20;

// The size bucket of a sprite of `rect` drawn at about `pixelWidth` x `pixelHeight`, and the raster
// size that bucket stands for.
int RasterBucket(const Rect& rect, float pixelWidth, float pixelHeight, int& w, int& h) {
    float scale = std::max(std::fabs(pixelWidth) / rect.width, std::fabs(pixelHeight) / rect.height);
    if (!(scale > 0)) scale = 1;
    int bucket = int(std::ceil(std::log2(scale) * 4.0f - 1e-3f));
    bucket = std::clamp(bucket, kMinBucket, kMaxBucket);
    float s = std::pow(2.0f, bucket / 4.0f);
    w = std::clamp(int(std::ceil(rect.width * s)), 1, 4096);
    h = std::clamp(int(std::ceil(rect.height * s)), 1, 4096);
    return bucket;
}

// The on-disk raster cache: one file per SVG content and raster size, raw RGBA behind a small
// header, so a level's art comes back in a file read instead of a rasterisation. The content hash
// is in the name: an edited SVG misses and is rasterised again; the oldest files go first when the
// folder outgrows its bound. The preparing worker writes the same files; both write a file of
// their own and rename it into place, so a reader sees a whole file or none.
struct RasterCache {
    std::string dir;
    uint64_t limitBytes = 96ull << 20;
};
RasterCache& Cache() {
    static RasterCache c;
    return c;
}
constexpr char kRasterMagic[8] = {'L', 'Q', 'R', 'A', 'S', 'T', '0', '1'};
std::atomic<uint64_t> g_drawTimeRasterisations{0};
bool g_drawNearest = false;

uint64_t ContentHash(const std::string& text) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string CacheFile(const std::string& dir, uint64_t hash, int w, int h) {
    char name[64];
    std::snprintf(name, sizeof name, "/%016llx-%dx%d.raster", (unsigned long long)hash, w, h);
    return dir + name;
}

// The SVG document `text` drawn at w x h (its aspect kept), or null.
SDL_Surface* RasteriseSvg(const std::string& text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    return surf;
}

// The picture's own size is in the header: the rasteriser keeps the SVG's aspect, so it may come
// out a pixel off the size the file is named after. Read straight into the texture's pixels.
std::shared_ptr<Texture> ReadRaster(const std::string& file, int w, int h) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return nullptr;
    char magic[8];
    int32_t size[2] = {0, 0};
    std::shared_ptr<Texture> t;
    bool ok = std::fread(magic, 1, 8, f) == 8 && std::memcmp(magic, kRasterMagic, 8) == 0 &&
              std::fread(size, sizeof size, 1, f) == 1 && size[0] > 0 && size[1] > 0 && size[0] <= w + 1 &&
              size[1] <= h + 1;
    if (ok) {
        t = std::make_shared<Texture>(size[0], size[1]);
        std::vector<uint8_t>& px = t->mutablePixels();
        ok = std::fread(px.data(), 1, px.size(), f) == px.size() && std::fgetc(f) == EOF;
    }
    std::fclose(f);
    if (!ok) {
        std::remove(file.c_str()); // truncated or foreign: made again below
        return nullptr;
    }
    return t;
}

// Bytes in the cache folder as last counted plus what was written since (-1: not counted yet), so
// a write lists the folder only when the bound may have been passed.
std::mutex g_trimMutex;
int64_t g_cacheBytes = -1;
std::string g_cacheBytesDir;

void TrimCache(const std::string& dir, uint64_t limitBytes, uint64_t written) {
    namespace fs = std::filesystem;
    std::lock_guard<std::mutex> lk(g_trimMutex);
    if (g_cacheBytesDir != dir) g_cacheBytes = -1, g_cacheBytesDir = dir;
    if (g_cacheBytes >= 0) {
        g_cacheBytes += int64_t(written);
        if (uint64_t(g_cacheBytes) <= limitBytes) return;
    }
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    uint64_t total = 0;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".raster") continue;
        total += e.file_size(ec);
        files.emplace_back(e.last_write_time(ec), e.path());
    }
    if (total > limitBytes) {
        std::sort(files.begin(), files.end());
        for (auto& [when, path] : files) {
            if (total <= limitBytes * 3 / 4) break;
            uint64_t sz = fs::file_size(path, ec);
            if (fs::remove(path, ec)) total -= sz;
        }
    }
    g_cacheBytes = int64_t(total);
}

// Written whole or not at all, so the main thread and the worker may write the same size at once
// and a reader never sees half a picture; a cache that cannot be written only costs time.
void WriteRaster(const RasterCache& cache, const std::string& file, int w, int h, const uint8_t* rgba) {
    std::error_code ec;
    std::filesystem::create_directories(cache.dir, ec);
    AtomicFile out(file, AtomicFile::Durability::Cache);
    const int32_t size[2] = {w, h};
    const size_t bytes = size_t(w) * h * 4;
    if (out.Write(std::string_view(kRasterMagic, sizeof kRasterMagic)) &&
        out.Write(std::span(reinterpret_cast<const uint8_t*>(size), sizeof size)) &&
        out.Write(std::span(rgba, bytes)) && out.Commit())
        TrimCache(cache.dir, cache.limitBytes, sizeof kRasterMagic + sizeof size + bytes);
}

#ifndef __EMSCRIPTEN__
// Makes one requested raster on the worker: read from the cache file when it is there, else
// rasterised and written to it. The texture comes back whole, its coverage already worked out, so
// the frame that first draws it only takes it over. Touches no SDL state beyond surfaces of its
// own and logs nothing (a file that cannot be rasterised is reported when it is drawn).
std::shared_ptr<Texture> PrepareOne(const Sprite::RasterRequest& r, const RasterCache& cache) {
    std::string text;
    if (!ReadFile(r.svgPath, text) || text.empty() || text.size() > std::size_t(INT_MAX)) return nullptr;
    const std::string file = CacheFile(cache.dir, ContentHash(text), r.width, r.height);
    std::shared_ptr<Texture> t = ReadRaster(file, r.width, r.height);
    if (!t) {
        SDL_Surface* surf = RasteriseSvg(text, r.width, r.height);
        if (!surf) return nullptr;
        t = Texture::FromSurface(surf);
        SDL_FreeSurface(surf);
        if (!t || t->width() <= 0 || t->height() <= 0) return nullptr;
        WriteRaster(cache, file, t->width(), t->height(), t->pixels().data());
    }
    t->Opaque();
    t->VisibleBlock();
    return t;
}

// One background thread that works through the latest list of requests. What it makes waits in
// `ready` for the frame that draws it; a new list drops what the last one made and nobody took.
struct RasterWorker {
    // Bound on pictures made and not yet taken (a level's worth is a few MB at 540x960).
    static constexpr size_t kReadyLimitBytes = 64u << 20;
    static constexpr size_t kLateLimitBytes = 8u << 20;
    std::mutex m;
    std::condition_variable wake, idle;
    std::vector<Sprite::RasterRequest> jobs; // taken from the back
    std::map<Sprite::RasterRequest, std::shared_ptr<Texture>> ready;
    size_t readyBytes = 0;
    // Sizes asked for while drawing (Want): made before the list, kept until taken or dropped.
    std::vector<Sprite::RasterRequest> urgent;
    std::set<Sprite::RasterRequest> wanted, failed; // queued or being made; could not be made
    std::map<Sprite::RasterRequest, std::shared_ptr<Texture>> late;
    size_t lateBytes = 0;
    uint64_t generation = 0; // of the list being worked through
    RasterCache cache;
    bool busy = false, stop = false;
    std::thread thread;

    ~RasterWorker() { Stop(); }
    void Stop() {
        {
            std::lock_guard<std::mutex> lk(m);
            stop = true;
            jobs.clear();
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
        std::lock_guard<std::mutex> lk(m);
        stop = false;
        ready.clear();
        readyBytes = 0;
        urgent.clear();
        wanted.clear();
        failed.clear();
        late.clear();
        lateBytes = 0;
    }
    // Queues a size asked for while drawing; false when it cannot be made on the worker.
    bool Want(const Sprite::RasterRequest& r, const RasterCache& to) {
        {
            std::lock_guard<std::mutex> lk(m);
            if (failed.count(r)) return false;
            if (late.count(r) || wanted.count(r)) return true;
            urgent.push_back(r);
            wanted.insert(r);
            cache = to;
        }
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        wake.notify_all();
        return true;
    }
    using Pictures = std::map<Sprite::RasterRequest, std::shared_ptr<Texture>>;
    // Under the lock: what was made and not taken moves to `made` and `madeLate` (freed by the
    // caller once the lock is let go; sizes asked for while drawing are asked again if still
    // drawn), and what is being made now will not be kept either.
    void ForgetMadeLocked(Pictures& made, Pictures& madeLate) {
        ++generation;
        made.swap(ready);
        readyBytes = 0;
        madeLate.swap(late);
        lateBytes = 0;
    }
    void Submit(std::vector<Sprite::RasterRequest> requests, const RasterCache& to) {
        Pictures dropped, droppedLate;
        {
            std::lock_guard<std::mutex> lk(m);
            jobs.assign(requests.rbegin(), requests.rend());
            cache = to;
            ForgetMadeLocked(dropped, droppedLate);
        }
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        wake.notify_all();
    }
    void Drop() {
        Pictures dropped, droppedLate;
        std::lock_guard<std::mutex> lk(m);
        jobs.clear();
        ForgetMadeLocked(dropped, droppedLate);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lk(m);
        return ready.size();
    }
    std::shared_ptr<Texture> Take(const Sprite::RasterRequest& r) {
        std::lock_guard<std::mutex> lk(m);
        for (auto* from : {&ready, &late}) {
            auto it = from->find(r);
            if (it == from->end()) continue;
            std::shared_ptr<Texture> t = std::move(it->second);
            from->erase(it);
            (from == &ready ? readyBytes : lateBytes) -= t->pixels().size();
            return t;
        }
        return nullptr;
    }
    void Wait() {
        std::unique_lock<std::mutex> lk(m);
        idle.wait(lk, [&] { return jobs.empty() && urgent.empty() && !busy; });
    }
    void Run() {
        std::unique_lock<std::mutex> lk(m);
        for (;;) {
            busy = false;
            idle.notify_all();
            wake.wait(lk, [&] { return stop || !jobs.empty() || !urgent.empty(); });
            if (stop) return;
            const bool isUrgent = !urgent.empty();
            std::vector<Sprite::RasterRequest>& from = isUrgent ? urgent : jobs;
            Sprite::RasterRequest job = std::move(from.back());
            from.pop_back();
            RasterCache to = cache;
            const uint64_t gen = generation;
            busy = true;
            lk.unlock();
            std::shared_ptr<Texture> t = PrepareOne(job, to);
            lk.lock();
            if (isUrgent) {
                wanted.erase(job);
                if (!t) {
                    failed.insert(job); // made on the spot when next asked, which reports why
                } else {
                    // Sizes passed through on the way (a growing trap) may never be taken.
                    if (lateBytes + t->pixels().size() > kLateLimitBytes) late.clear(), lateBytes = 0;
                    lateBytes += t->pixels().size();
                    late[std::move(job)] = std::move(t);
                }
            } else if (t && gen == generation && readyBytes + t->pixels().size() <= kReadyLimitBytes) {
                readyBytes += t->pixels().size();
                ready[std::move(job)] = std::move(t);
            }
        }
    }
};
RasterWorker& Worker() {
    static RasterWorker w;
    return w;
}
#endif
} // namespace

void Sprite::SetDrawNearestWhileRasterising(bool on) {
    g_drawNearest = on;
}

void Sprite::SetRasterCache(const std::string& dir, uint64_t limitBytes) {
#ifndef __EMSCRIPTEN__
    Worker().Stop();
#endif
    Cache().dir = dir;
    Cache().limitBytes = limitBytes;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& fullPath, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Sprite> {
        if (error) *error = fullPath + ": " + why;
        return nullptr;
    };
    std::shared_ptr<Sprite> s;
    if (EndsWith(fullPath, ".svg")) {
        std::string text;
        if (!ReadFile(fullPath, text)) return fail("missing file");
        float w = 0, h = 0;
        if (!SvgSize(text, w, h)) return fail("not an SVG document with a width and height or viewBox");
        s = std::make_shared<Sprite>();
        s->svgPath_ = fullPath;
        s->rect = Rect(0, 0, w, h);
    } else {
        auto t = Texture::LoadFile(fullPath, error);
        if (!t) return nullptr;
        s = Create(t);
    }
    // Optional side file with pivot and scale.
    std::string meta;
    if (ReadFile(fullPath + ".json", meta)) {
        nlohmann::json j;
        std::string why;
        if (!ParseBoundedJson(meta, j, why)) return fail("side file " + fullPath + ".json: " + why);
        if (!j.is_object()) return fail("side file " + fullPath + ".json is not a JSON object");
        if (j.contains("pivot")) {
            auto& p = j["pivot"];
            if (!p.is_array() || p.size() != 2 || !FitsFloat(p[0]) || !FitsFloat(p[1]))
                return fail("side file: \"pivot\" must be [x, y]");
            s->pivot = {p[0].get<float>(), p[1].get<float>()};
        }
        if (j.contains("pixelsPerUnit")) {
            if (!FitsFloat(j["pixelsPerUnit"]) || j["pixelsPerUnit"].get<float>() <= 0)
                return fail("side file: \"pixelsPerUnit\" must be a positive number");
            s->pixelsPerUnit = j["pixelsPerUnit"].get<float>();
        }
    }
    return s;
}

std::shared_ptr<Texture> Sprite::TextureFor(float pixelWidth, float pixelHeight, Rect& uv) {
    return Raster(pixelWidth, pixelHeight, uv, g_drawNearest);
}

std::shared_ptr<Texture> Sprite::Raster(float pixelWidth, float pixelHeight, Rect& uv, bool standIn) {
    if (!isVector()) {
        uv = Rect(0, 0, 1, 1);
        if (texture_ && texture_->width() > 0 && texture_->height() > 0)
            uv = Rect(rect.x / texture_->width(), rect.y / texture_->height(), rect.width / texture_->width(),
                      rect.height / texture_->height());
        return texture_;
    }
    uv = Rect(0, 0, 1, 1);
    if (failed_ || rect.width <= 0 || rect.height <= 0) return nullptr;
    int w = 0, h = 0;
    const int bucket = RasterBucket(rect, pixelWidth, pixelHeight, w, h);
    auto it = raster_.find(bucket);
    if (it != raster_.end()) return it->second;

    std::string text;
    SDL_Surface* surf = nullptr;
    std::string cached;
    std::shared_ptr<Texture> t;
#ifndef __EMSCRIPTEN__
    const RasterRequest asked{svgPath_, w, h};
    t = Worker().Take(asked);
    if (t) {
        t->path = path;
        raster_[bucket] = t;
        return t;
    }
    if (standIn && !raster_.empty() && !Cache().dir.empty() && Worker().Want(asked, Cache())) {
        auto above = raster_.lower_bound(bucket); // the nearest size held, the larger on a tie
        if (above == raster_.end() ||
            (above != raster_.begin() && bucket - std::prev(above)->first < above->first - bucket))
            --above;
        return above->second;
    }
#endif
    if (ReadFile(svgPath_, text) && !text.empty() && text.size() <= std::size_t(INT_MAX)) {
        if (!Cache().dir.empty()) {
            cached = CacheFile(Cache().dir, ContentHash(text), w, h);
            t = ReadRaster(cached, w, h);
        }
        if (!t) {
            ++g_drawTimeRasterisations;
            surf = RasteriseSvg(text, w, h);
            if (!surf) {
                failed_ = true;
                Log::Error("cannot rasterise " + svgPath_ + ": " + IMG_GetError());
                return nullptr;
            }
        }
    }
    if (!t && !surf) {
        failed_ = true;
        Log::Error("cannot rasterise " + svgPath_ + ": missing file");
        return nullptr;
    }
    if (!t) {
        t = Texture::FromSurface(surf);
        SDL_FreeSurface(surf);
        if (t && !cached.empty() && t->width() == w && t->height() == h)
            WriteRaster(Cache(), cached, t->width(), t->height(), t->pixels().data());
    }
    if (t) t->path = path;
    raster_[bucket] = t;
    return t;
}

bool Sprite::RasterFor(float pixelWidth, float pixelHeight, RasterRequest& out) const {
    if (!isVector() || failed_ || rect.width <= 0 || rect.height <= 0) return false;
    int w = 0, h = 0;
    if (raster_.count(RasterBucket(rect, pixelWidth, pixelHeight, w, h))) return false;
    out = RasterRequest{svgPath_, w, h};
    return true;
}

void Sprite::PrepareRasters(std::vector<RasterRequest> requests) {
#ifndef __EMSCRIPTEN__
    if (Cache().dir.empty()) return;
    Worker().Submit(std::move(requests), Cache());
#else
    (void)requests;
#endif
}

void Sprite::WaitForPreparedRasters() {
#ifndef __EMSCRIPTEN__
    Worker().Wait();
#endif
}

void Sprite::DropPreparedRasters() {
#ifndef __EMSCRIPTEN__
    Worker().Drop();
#endif
}

size_t Sprite::preparedRasterCount() {
#ifndef __EMSCRIPTEN__
    return Worker().Count();
#else
    return 0;
#endif
}

uint64_t Sprite::drawTimeRasterisations() {
    return g_drawTimeRasterisations.load();
}

std::shared_ptr<Texture> Sprite::texture() {
    if (!isVector()) return texture_;
    Rect uv;
    return Raster(rect.width, rect.height, uv, false);
}

namespace {
const bool g_spriteLoader = [] {
    Resources::RegisterLoader(
        std::type_index(typeid(Sprite)),
        [](const std::string& path, std::string& err) {
            std::shared_ptr<Sprite> s = Sprite::LoadFile(Resources::FullPath(path), &err);
            return std::static_pointer_cast<Asset>(s);
        },
        /*degrades=*/true);
    return true;
}();
} // namespace

} // namespace lq
