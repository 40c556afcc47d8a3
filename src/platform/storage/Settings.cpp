#include "platform/storage/Settings.h"

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

namespace lq {
namespace {
// A settings file holds a few dozen short values.
constexpr std::size_t kMaxSettingsBytes = 256 * 1024;
struct SettingsState {
    std::mutex mutex;
    std::map<std::string, std::string> values;
    std::set<std::string> reported;
};
SettingsState& State() {
    static SettingsState s;
    return s;
}

std::optional<std::string> Lookup(const std::string& key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    return it->second;
}

void ReportBad(const std::string& key, const std::string& value, const char* want, const std::string& def) {
    auto& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.reported.insert(key).second) return;
    }
    Log::Error("Setting " + key + ": '" + value + "' is not " + want + "; using " + def);
}
} // namespace

void Settings::Set(const std::string& key, const std::string& value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.values[key] = value;
    s.reported.erase(key);
}

bool Settings::Has(const std::string& key) {
    return Lookup(key).has_value();
}

void Settings::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.reported.clear();
}

std::map<std::string, std::string> Settings::All() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.values;
}

std::string Settings::GetString(const std::string& key, const std::string& def) {
    auto v = Lookup(key);
    return v ? *v : def;
}

float Settings::GetFloat(const std::string& key, float def) {
    auto v = Lookup(key);
    if (!v) return def;
    std::string t = Strings::Trim(*v);
    // strtof follows the C locale set by SDL/the program; the settings always use '.'.
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    float out = 0;
    if (!t.empty() && (in >> out) && in.eof()) return out;
    ReportBad(key, *v, "a number", std::to_string(def));
    return def;
}

int Settings::GetInt(const std::string& key, int def) {
    auto v = Lookup(key);
    if (!v) return def;
    std::string t = Strings::Trim(*v);
    int out = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (!t.empty() && ec == std::errc() && ptr == t.data() + t.size()) return out;
    ReportBad(key, *v, "a whole number", std::to_string(def));
    return def;
}

bool Settings::GetBool(const std::string& key, bool def) {
    auto v = Lookup(key);
    if (!v) return def;
    std::string t = Strings::Trim(*v);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
    if (t == "false" || t == "0" || t == "no" || t == "off") return false;
    ReportBad(key, *v, "true or false", def ? "true" : "false");
    return def;
}

std::vector<std::string> Settings::ParseArgs(int argc, const char* const* argv) {
    std::vector<std::string> rest;
    auto take = [](const std::string& pair) {
        auto eq = pair.find('=');
        std::string key = eq == std::string::npos ? "" : Strings::Trim(pair.substr(0, eq));
        if (key.empty()) {
            Log::Error("Command line: --set expects key=value, got '" + pair + "'");
            return;
        }
        Set(key, pair.substr(eq + 1));
    };
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        if (a == "--set") {
            if (i + 1 >= argc) {
                Log::Error("Command line: --set at the end has no key=value");
                break;
            }
            take(argv[++i]);
        } else if (a.rfind("--set=", 0) == 0) {
            take(a.substr(6));
        } else {
            rest.push_back(a);
        }
    }
    return rest;
}

bool Settings::LoadFile(const std::string& path) {
    if (!std::filesystem::exists(path)) return false;
    nlohmann::json doc;
    std::string why;
    JsonLimits limits;
    limits.maxBytes = kMaxSettingsBytes;
    if (!ReadBoundedJsonFile(path, doc, why, limits)) {
        Log::Error("Settings file " + path + ": " + why + "; ignored");
        return false;
    }
    if (!doc.is_object()) {
        Log::Error("Settings file " + path + " must hold a JSON object; ignored");
        return false;
    }
    std::map<std::string, std::string> read;
    for (auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            read[key] = value.get<std::string>();
        } else if (value.is_number() || value.is_boolean()) {
            read[key] = value.dump();
        } else {
            Log::Error("Settings file " + path + ": /" + key + ": not a string, number or boolean; skipped");
        }
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& [key, value] : read)
        s.values.emplace(key, value);
    return true;
}

} // namespace lq
