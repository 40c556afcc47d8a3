#include "platform/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace lq {
namespace {
struct State {
    std::string root = LQ_RESOURCE_DIR;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> json;
    std::map<std::type_index, Resources::Loader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> assets;
};
State& TheState() {
    static State s;
    return s;
}
} // namespace

void Resources::SetRoot(const std::string& dir) {
    TheState().root = dir;
}
const std::string& Resources::Root() {
    return TheState().root;
}
std::string Resources::FullPath(const std::string& p) {
    return TheState().root + "/" + p;
}
bool Resources::Exists(const std::string& p) {
    return std::filesystem::exists(FullPath(p));
}

std::shared_ptr<const nlohmann::json> Resources::LoadJson(const std::string& path, std::string* error) {
    auto& s = TheState();
    auto it = s.json.find(path);
    if (it != s.json.end()) return it->second;
    std::string file = FullPath(path + ".json");
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "missing template " + path + " (" + file + ")";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        // Keep the reader's "at line L, column C: …" so an author can find the fault.
        std::string what = e.what();
        if (auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        if (error) *error = path + ".json: not valid JSON (" + what + ")";
        return nullptr;
    }
    auto ptr = std::make_shared<const nlohmann::json>(std::move(j));
    s.json[path] = ptr;
    return ptr;
}

void Resources::RegisterLoader(std::type_index type, Loader loader) {
    TheState().loaders[type] = std::move(loader);
}

std::shared_ptr<Asset> Resources::LoadAsset(std::type_index type, const std::string& path,
                                            std::string* error) {
    auto& s = TheState();
    auto key = std::make_pair(type, path);
    auto it = s.assets.find(key);
    if (it != s.assets.end()) return it->second;
    auto l = s.loaders.find(type);
    if (l == s.loaders.end()) {
        if (error) *error = std::string("no loader for asset type of ") + path;
        return nullptr;
    }
    std::string err;
    auto a = l->second(path, err);
    if (!a) {
        if (error) *error = err.empty() ? "missing asset " + path : err;
        return nullptr;
    }
    a->path = path;
    s.assets[key] = a;
    return a;
}

void Resources::UnloadUnusedAssets() {
    auto& s = TheState();
    for (auto it = s.assets.begin(); it != s.assets.end();)
        it = it->second.use_count() == 1 ? s.assets.erase(it) : std::next(it);
    for (auto it = s.json.begin(); it != s.json.end();)
        it = it->second.use_count() == 1 ? s.json.erase(it) : std::next(it);
}

size_t Resources::CachedAssetCount() {
    return TheState().assets.size();
}

} // namespace lq
