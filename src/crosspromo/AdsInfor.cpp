/*
 * Reads and writes the entries of the cross promotion. An entry comes either from a JSON object
 * through FromJson, which rejects the whole text at the first fault, or from the compact catalogue
 * text through ParseCatalogue, which logs and skips a bad record and keeps the rest. ToJson writes
 * the form FromJson reads, and IconLink derives a picture address when an entry names none.
 */
#include "crosspromo/AdsInfor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"

namespace lq {

std::string AdsInfor::ToJson() const {
    nlohmann::ordered_json j;
    j["ID"] = ID;
    j["GameUrl"] = GameUrl;
    j["videoUrl"] = videoUrl;
    j["NameGame"] = NameGame;
    // Left out when empty; FromJson reads the missing key back as an empty text.
    if (!iconUrl.empty()) j["iconUrl"] = iconUrl;
    return j.dump();
}

// An explicit icon wins, and with no video either the result is empty. Otherwise the video's
// extension is replaced: "videos/tile.mp4?v=2" becomes "videos/tile.png?v=2", with the query kept.
std::string AdsInfor::IconLink() const {
    if (!iconUrl.empty() || videoUrl.empty()) return iconUrl;
    // The file name is the part of the path after its last "/", before any query or fragment.
    const size_t tail = std::min(videoUrl.find_first_of("?#"), videoUrl.size());
    const std::string path = videoUrl.substr(0, tail);
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    // A dot in a folder name or at the very start of the file name is no extension, so "v1.2/tile"
    // becomes "v1.2/tile.png".
    if (dot == std::string::npos || dot <= nameStart) dot = path.size();
    return path.substr(0, dot) + ".png" + videoUrl.substr(tail);
}

// Only ID is required, and unknown keys are ignored. The reason for a failure goes to error, which
// may be null.
std::optional<AdsInfor> AdsInfor::FromJson(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<AdsInfor> {
        if (error) *error = why;
        return std::nullopt;
    };
    nlohmann::json j;
    std::string why;
    JsonLimits limits;
    limits.maxBytes = 64 * 1024; // one entry: an id, two addresses and a name
    limits.maxDepth = 8;
    if (!ParseBoundedJson(text, j, why, limits)) return fail(why);
    if (!j.is_object()) return fail("not a JSON object");
    AdsInfor a;
    auto it = j.find("ID");
    if (it == j.end() || !it->is_number_integer()) return fail("\"ID\" is missing or not an integer");
    // Read wider than int so that a value such as 3000000000 is refused below instead of being cut
    // down by the cast.
    const auto id = it->get<long long>();
    if (id < INT32_MIN || id > INT32_MAX) return fail("\"ID\" is out of range");
    a.ID = int(id);
    for (auto [key, field] : {std::pair{"GameUrl", &a.GameUrl}, std::pair{"videoUrl", &a.videoUrl},
                              std::pair{"NameGame", &a.NameGame}, std::pair{"iconUrl", &a.iconUrl}}) {
        auto m = j.find(key);
        if (m == j.end() || m->is_null()) continue; // an absent text reads as empty
        if (!m->is_string()) return fail(std::string("\"") + key + "\" is not a string");
        *field = m->get<std::string>();
    }
    return a;
}

namespace {

// Keeps empty parts: "a;b;" gives "a", "b" and "", and an empty text gives one empty part. The
// result therefore has at least one element.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool ParseId(const std::string& text, int& id) {
    const std::string t = Strings::Trim(text);
    if (t.empty()) return false;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(first, last, id);
    // The whole text must be consumed, so "12x" fails, as does a number too large for int.
    return ec == std::errc() && ptr == last;
}

} // namespace

// Records are separated by ";" and their fields by "-", so "7-v.mp4-game-Tile" has ID 7 and the
// name Tile. Entries keep the order of the text, and repeated IDs are not merged.
std::vector<AdsInfor> AdsInfor::ParseCatalogue(const std::string& text) {
    std::vector<AdsInfor> out;
    const std::vector<std::string> records = Split(text, ';');
    for (size_t r = 0; r < records.size(); ++r) {
        const std::string& record = records[r];
        // Blank records, such as the one after a closing ";", are passed over silently but still
        // counted, so the number in a message is the position in the text.
        if (Strings::Trim(record).empty()) continue;
        std::vector<std::string> fields = Split(record, '-');
        const std::string where = "Cross promotion catalogue (\"ad_inhouse\") record " +
                                  std::to_string(r + 1) + " \"" + record + "\": ";
        if (fields.size() < 4) {
            Log::Error(where + "has " + std::to_string(fields.size()) +
                       " fields, needs ID-video-game-name; skipped");
            continue;
        }
        int id = 0;
        // A leading minus is itself a separator and leaves this field empty, so negative IDs are
        // refused here.
        if (!ParseId(fields[0], id)) {
            Log::Error(where + "ID \"" + fields[0] + "\" is not a whole number; skipped");
            continue;
        }
        // A fifth field is an icon link only when it is a web address: in older catalogues it
        // can only be the rest of a hyphenated name.
        std::string icon = fields.size() > 4 ? Strings::Trim(fields[4]) : std::string();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (icon.rfind("http://", 0) != 0 && icon.rfind("https://", 0) != 0) icon.clear();
        out.emplace_back(id, Strings::Trim(fields[1]), Strings::Trim(fields[2]), Strings::Trim(fields[3]),
                         std::move(icon));
    }
    return out;
}

} // namespace lq
