/*
 * Keeps a mutex-guarded table of settings as text and converts a value to a number or boolean when
 * it is read. Set overwrites an entry while LoadFile fills in absent keys, so an explicitly set
 * value wins whichever runs first. LoadFile and MergeIntoFile both start from ReadSettingsFile,
 * which sorts a file into usable members, skipped ones and reasons for refusal. MergeIntoFile
 * works on the file alone and leaves the table in memory unchanged.
 */
#include "platform/storage/Settings.h"

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/storage/AppFolders.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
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
// The one mutex guards all three containers; `reported` holds the keys whose bad value has already
// been logged.
struct SettingsState {
    std::mutex mutex;
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> fromFile; // key -> the settings file its value came from
    std::set<std::string> reported;
};
// The function-local static is built on first use, so the table also works when called during
// another file's static initialisation.
SettingsState& State() {
    static SettingsState s;
    return s;
}

// Returns a copy so the getters parse with the lock released. ReportBad locks the same
// non-recursive mutex, so a getter still holding it would deadlock.
std::optional<std::string> Lookup(const std::string& key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    return it->second;
}

void ReportBad(const std::string& key, const std::string& value, const char* want, const std::string& def) {
    auto& s = State();
    std::string where;
    {
        std::lock_guard lock(s.mutex);
        // The insert fails for a key that was already reported, which keeps repeated reads down to
        // one log line until Set or Clear forgets the key.
        if (!s.reported.insert(key).second) return;
        if (auto it = s.fromFile.find(key); it != s.fromFile.end()) where = " in " + it->second;
    }
    Log::Error("Setting " + key + where + ": '" + value + "' is not " + want + "; using " + def);
}

bool IsSettingValue(const nlohmann::json& v) {
    return v.is_string() || v.is_number() || v.is_boolean();
}

// The library has separate types for signed, unsigned and floating numbers, so the default branch
// groups them through is_number().
std::string TypeName(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::array:
        return "an array";
    case nlohmann::json::value_t::string:
        return "a string";
    case nlohmann::json::value_t::boolean:
        return "true or false";
    case nlohmann::json::value_t::null:
        return "null";
    default:
        return v.is_number() ? "a number" : v.type_name();
    }
}

// What a settings file holds: the members that are settings, and what kept the rest out.
struct FileContents {
    bool exists = false;
    std::string unreadable; // why a file that is there cannot be read at all
    std::string fault;      // why the file as a whole is not an object of settings
    nlohmann::json members = nlohmann::json::object();
    std::vector<std::string> skipped; // members that are not a string, number or boolean
};

// The result separates a missing file, one that cannot be read (`unreadable`) and one with wrong
// content (`fault`). The last two matter to MergeIntoFile: it refuses to touch the first of them
// but rebuilds the second.
FileContents ReadSettingsFile(const std::string& path) {
    FileContents c;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return c;
    c.exists = true;
    if (!std::filesystem::is_regular_file(status)) {
        c.unreadable = "not a file";
        return c;
    }
    // Opening the file here first puts a failure such as missing permission into `unreadable`
    // rather than `fault`, so MergeIntoFile does not try to replace the file.
    if (std::ifstream probe(path, std::ios::binary); !probe) {
        c.unreadable = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return c;
    }
    nlohmann::json doc;
    JsonLimits limits;
    limits.maxBytes = kMaxSettingsBytes;
    if (!ReadBoundedJsonFile(path, doc, c.fault, limits)) return c;
    if (!doc.is_object()) {
        c.fault = "holds " + TypeName(doc) + ", not an object of settings";
        return c;
    }
    for (auto& [key, value] : doc.items()) {
        if (IsSettingValue(value))
            c.members[key] = value;
        else
            c.skipped.push_back(key);
    }
    return c;
}
} // namespace

// Drops the key's file origin and its reported mark along with the old value, so a bad new value
// gets its own error line and is not blamed on the file.
void Settings::Set(const std::string& key, const std::string& value) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.values[key] = value;
    s.fromFile.erase(key);
    s.reported.erase(key);
}

bool Settings::Has(const std::string& key) {
    return Lookup(key).has_value();
}

void Settings::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.fromFile.clear();
    s.reported.clear();
}

// Returns a snapshot copied under the lock; later changes to the table do not show in it.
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
    // The whole trimmed text must be consumed: "2.5" reads up to the end and sets eof, while
    // "2.5s" stops at the s and falls through to the default.
    if (!t.empty() && (in >> out) && in.eof()) return out;
    ReportBad(key, *v, "a number", std::to_string(def));
    return def;
}

int Settings::GetInt(const std::string& key, int def) {
    auto v = Lookup(key);
    if (!v) return def;
    std::string t = Strings::Trim(*v);
    int out = 0;
    // from_chars ignores the locale and reports overflow through `ec`. "12px" leaves `ptr` at the
    // p and "3.0" leaves it at the dot, so both give the default, as does a number too large for
    // int.
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (!t.empty() && ec == std::errc() && ptr == t.data() + t.size()) return out;
    ReportBad(key, *v, "a whole number", std::to_string(def));
    return def;
}

bool Settings::GetBool(const std::string& key, bool def) {
    auto v = Lookup(key);
    if (!v) return def;
    std::string t = Strings::Trim(*v);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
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
        // Splits at the first '=', so "a=b=c" sets a to "b=c". The key is trimmed but the value is
        // stored as typed; the number and boolean getters trim it themselves.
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
            // Advancing `i` here consumes the pair as well, so it does not end up among the
            // remaining arguments.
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
    // The file is read and parsed before the lock is taken, so other threads' reads do not wait
    // for the disk.
    FileContents c = ReadSettingsFile(path);
    if (!c.exists) return false;
    if (!c.unreadable.empty() || !c.fault.empty()) {
        Log::Error("Settings file " + path + ": " + (c.unreadable.empty() ? c.fault : c.unreadable) +
                   "; its settings are not used");
        return false;
    }
    if (!c.skipped.empty()) {
        std::string names;
        for (auto& key : c.skipped)
            names += (names.empty() ? "" : ", ") + key;
        Log::Error("Settings file " + path + ": " + names + (c.skipped.size() == 1 ? " is" : " are") +
                   " not a string, number or true/false; skipped");
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& [key, value] : c.members.items()) {
        // emplace leaves an existing entry alone, and `second` tells whether it inserted, so
        // `fromFile` names this file just for values it really supplied. Strings are taken raw
        // because dump() would wrap them in quotes; 5 becomes "5" and true becomes "true".
        if (s.values.emplace(key, value.is_string() ? value.get<std::string>() : value.dump()).second)
            s.fromFile[key] = path;
    }
    return true;
}

bool Settings::MergeIntoFile(const std::string& path, const nlohmann::json& values) {
    FileContents c = ReadSettingsFile(path);
    if (!c.unreadable.empty()) {
        Log::Warning("Settings file " + path + ": " + c.unreadable + "; left as it is, nothing new kept");
        return false;
    }
    // A missing file needs no repair: it has no old content to keep and is simply created by the
    // write below.
    const bool repair = c.exists && (!c.fault.empty() || !c.skipped.empty());
    const std::string oldCopy = path + ".broken";
    if (repair) {
        std::error_code ec;
        // The copy comes before the rewrite, and a failed copy stops the merge while the original
        // is still untouched. An earlier ".broken" copy is replaced.
        std::filesystem::copy_file(path, oldCopy, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            Log::Warning("Settings file " + path + " needs mending, but its old copy cannot be kept as " +
                         oldCopy + " (" + ec.message() + "); left as it is, nothing new kept");
            return false;
        }
    }
    // New values replace members of the same name; entries of other types are left out silently.
    // After a `fault` the member object starts empty, so the file then holds just these values.
    for (auto& [key, value] : values.items())
        if (IsSettingValue(value)) c.members[key] = value;
    if (!AppFolders::WriteFileAtomic(path, c.members.dump(2) + "\n")) return false;
    if (repair)
        Log::Warning("Settings file " + path +
                     ": rewritten with the settings that could be read; the old file is kept as " + oldCopy);
    return true;
}

} // namespace lq
