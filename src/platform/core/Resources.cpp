/*
 * Locates the resource folder, loads JSON templates and typed assets, and caches both in one
 * process-wide State. LoadJson and LoadAsset look in the cache first and hand what they return to
 * the Keeper that is recording, if there is one. Its shared pointers then protect those entries
 * from UnloadUnusedAssets, which drops what the cache alone still holds. A type needs
 * RegisterLoader before LoadAsset can load it from disk. The state has no lock, so callers must
 * not overlap calls from several threads.
 */
#include "platform/core/Resources.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/core/BoundedJson.h"

namespace lq {
namespace {
// 16 MiB, the most one template file may take.
constexpr std::size_t kMaxTemplateBytes = std::size_t(16) << 20;

struct State {
    // Both folders start at the paths set when the program was built and hold until SetRoot or
    // SetFontDir replaces them.
    std::string root = LQ_RESOURCE_DIR;
    std::string fontDir = LQ_FONT_DIR;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> json;
    std::map<std::type_index, Resources::Loader> loaders;
    std::set<std::type_index> degrading;
    // Keyed by type as well as path, so one path loaded as two types gives two separate entries.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> assets;
};
State& TheState() {
    static State s;
    return s;
}
// Not owned, and null while nothing records. One keeper records at a time.
Resources::Keeper* g_recording = nullptr;
} // namespace

void Resources::Keeper::Record() {
    // Takes over from any other keeper that was recording; what that one has kept stays with it.
    g_recording = this;
}
void Resources::Keeper::Stop() {
    // The check lets a keeper stop late without ending the recording of the one that replaced it.
    if (g_recording == this) g_recording = nullptr;
}
void Resources::Keeper::Release() {
    // Gives up the references only; the cache still has the entries until UnloadUnusedAssets runs.
    kept_.clear();
}
Resources::Keeper::~Keeper() {
    // Without this g_recording would point at a dead keeper, and the next load would write into
    // it.
    Stop();
}

void Resources::SetRoot(const std::string& dir) {
    // Entries already cached stay as they are; the new folder counts for later reads from disk.
    TheState().root = dir;
}
const std::string& Resources::Root() {
    return TheState().root;
}
void Resources::SetFontDir(const std::string& dir) {
    TheState().fontDir = dir;
}
const std::string& Resources::FontDir() {
    return TheState().fontDir;
}

namespace {
namespace fs = std::filesystem;

// One known file stands for the whole folder. The error_code form makes an unreadable path count
// as "no" instead of throwing.
bool HoldsResources(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scene" / "main.json", ec);
}
bool HoldsFont(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "DejaVuSans.ttf", ec);
}
// True when `dir` is `parent` or lies inside it. Only compares the names, so a program that is not
// in its build folder never even looks at that folder.
bool Inside(const fs::path& dir, const fs::path& parent) {
    fs::path a = dir.lexically_normal(), b = parent.lexically_normal();
    std::string as = a.string(), bs = b.string();
    // "/build/" and "/build" must compare equal. The size test keeps a lone "/" from becoming
    // empty.
    while (as.size() > 1 && as.back() == '/')
        as.pop_back();
    while (bs.size() > 1 && bs.back() == '/')
        bs.pop_back();
    // The slash test stops "/build2" from counting as inside "/build", which a bare prefix match
    // would accept.
    return as == bs || (as.size() > bs.size() && as.compare(0, bs.size(), bs) == 0 && as[bs.size()] == '/');
}
} // namespace

std::string Resources::ProgramDir() {
    char* base = SDL_GetBasePath();
    // SDL returns null when it can't tell the folder. The empty result makes Locate skip the
    // places relative to the program.
    if (!base) return {};
    std::string dir = base;
    SDL_free(base);
    return dir;
}

// Picks the first candidate folder that holds resources and reports it without changing Root or
// FontDir, so the caller has to apply the result. An empty root means nothing was found, and
// `tried` then lists the folders looked at, in order.
Resources::Location Resources::Locate(const std::string& overrideDir, const std::string& programDir) {
    Location loc;
    const bool inBuildTree = !programDir.empty() && Inside(programDir, LQ_BINARY_DIR);
    std::vector<fs::path> candidates;
    if (!overrideDir.empty()) {
        candidates.push_back(overrideDir); // asked for: nothing else is tried
    } else {
        // A variable that is set but empty counts as not set.
        if (const char* env = std::getenv("LARKENQUEST_RESOURCES"); env && *env) candidates.push_back(env);
        if (!programDir.empty()) {
            fs::path prog(programDir);
            candidates.push_back(prog / ".." / "share" / "larkenquest" / "resources");
            candidates.push_back(prog / "resources");
        }
        // Comes last, so resources installed beside the program win over the source folder.
        if (inBuildTree) candidates.push_back(LQ_RESOURCE_DIR);
    }
    for (auto& c : candidates) {
        loc.tried.push_back(c.lexically_normal().string());
        if (HoldsResources(c)) {
            loc.root = loc.tried.back();
            break;
        }
    }
    // The first font place is relative to the root, so without a root the font search is skipped.
    if (loc.root.empty()) return loc;
    // Fonts next to the resources come first, then the build's own, then the system's DejaVu
    // folder. fontDir stays empty if none has the font.
    std::vector<fs::path> fonts{fs::path(loc.root) / ".." / "fonts"};
    if (inBuildTree) fonts.push_back(LQ_FONT_DIR);
    fonts.push_back("/usr/share/fonts/truetype/dejavu");
    for (auto& f : fonts)
        if (HoldsFont(f)) {
            loc.fontDir = f.lexically_normal().string();
            break;
        }
    return loc;
}

std::string Resources::FullPath(const std::string& p) {
    return TheState().root + "/" + p;
}
bool Resources::Exists(const std::string& p) {
    return std::filesystem::exists(FullPath(p));
}

// `path` is relative to the root and has no ".json" ending. Failures return null and aren't
// cached, so a file that appears later is found by the next call. `error` may be null and is
// written only on failure.
std::shared_ptr<const nlohmann::json> Resources::LoadJson(const std::string& path, std::string* error) {
    auto& s = TheState();
    auto it = s.json.find(path);
    if (it != s.json.end()) {
        // Cache hits are recorded too; otherwise a template first loaded before the recording
        // began could be dropped while the keeper's owner counts on it.
        if (g_recording) g_recording->kept_.push_back(it->second);
        return it->second;
    }
    std::string file = FullPath(path + ".json");
    if (!std::filesystem::is_regular_file(file)) {
        if (error) *error = "missing template " + path + " (" + file + ")";
        return nullptr;
    }
    // Templates are authored by hand and may come from a level maker: bounded like any outside text.
    JsonLimits limits;
    limits.maxBytes = kMaxTemplateBytes;
    nlohmann::json j;
    std::string why;
    if (!ReadBoundedJsonFile(file, j, why, limits)) {
        if (error) *error = path + ".json: " + why;
        return nullptr;
    }
    auto ptr = std::make_shared<const nlohmann::json>(std::move(j));
    s.json[path] = ptr;
    if (g_recording) g_recording->kept_.push_back(ptr);
    return ptr;
}

// Registering a type again replaces both its loader and its degrade flag; assets already cached
// stay.
void Resources::RegisterLoader(std::type_index type, Loader loader, bool degrades) {
    TheState().loaders[type] = std::move(loader);
    if (degrades)
        TheState().degrading.insert(type);
    else
        TheState().degrading.erase(type);
}

bool Resources::Degrades(std::type_index type) {
    return TheState().degrading.count(type) > 0;
}

std::shared_ptr<Asset> Resources::LoadAsset(std::type_index type, const std::string& path,
                                            std::string* error) {
    if (path.empty()) {
        if (error) *error = "empty asset path";
        return nullptr;
    }
    auto& s = TheState();
    auto key = std::make_pair(type, path);
    auto it = s.assets.find(key);
    if (it != s.assets.end()) {
        if (g_recording) g_recording->kept_.push_back(it->second);
        return it->second;
    }
    auto l = s.loaders.find(type);
    if (l == s.loaders.end()) {
        if (error) *error = std::string("no loader for asset type of ") + path;
        return nullptr;
    }
    std::string err;
    // The entry is stored only once the loader succeeds, so a failed load is tried again on the
    // next call.
    auto a = l->second(path, err);
    if (!a) {
        if (error) *error = err.empty() ? "missing asset " + path : err;
        return nullptr;
    }
    // Set here for any loader, before the asset is shared through the cache.
    a->path = path;
    s.assets[key] = a;
    if (g_recording) g_recording->kept_.push_back(a);
    return a;
}

void Resources::UnloadUnusedAssets() {
    auto& s = TheState();
    // An asset may hold others (a skeleton its part sprites, a material its texture): dropping it
    // frees them for the next pass, so go on until a pass drops nothing.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = s.assets.begin(); it != s.assets.end();) {
            // A count of 1 means the cache is the sole owner. If a skeleton holds a sprite, the
            // sprite stands at 2 until the skeleton is erased, and falls to 1 for this pass or the
            // next.
            if (it->second.use_count() != 1) {
                ++it;
                continue;
            }
            // erase returns the following entry; advancing the erased iterator would be invalid.
            it = s.assets.erase(it);
            dropped = true;
        }
    }
    // Runs after the assets, so templates that dropped assets were holding can go too. One pass is
    // enough, as a JSON value holds no other cache entry.
    for (auto it = s.json.begin(); it != s.json.end();)
        it = it->second.use_count() == 1 ? s.json.erase(it) : std::next(it);
}

// Counts assets only, not cached JSON templates.
size_t Resources::CachedAssetCount() {
    return TheState().assets.size();
}

} // namespace lq
