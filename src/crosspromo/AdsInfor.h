#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lq {

/// One promoted game of the cross-promotion catalogue.
struct AdsInfor {
    int ID = 0;
    std::string GameUrl;  ///< opened when the view is tapped
    std::string videoUrl; ///< where its video is downloaded from
    std::string NameGame; ///< shown under the video

    AdsInfor() = default;
    /// The catalogue's argument order: ID, video link, game link, name.
    AdsInfor(int id, std::string video, std::string game, std::string name)
        : ID(id), GameUrl(std::move(game)), videoUrl(std::move(video)), NameGame(std::move(name)) {}

    /// Compact JSON with the members "ID", "GameUrl", "videoUrl", "NameGame" in that order.
    std::string ToJson() const;
    /// Reads ToJson's form; nothing (with `error` set) for text that is not such an object.
    static std::optional<AdsInfor> FromJson(const std::string& text, std::string* error = nullptr);

    /// Splits the catalogue text: records at ";", fields at "-" (ID, video link, game link, name;
    /// later fields ignored). Blank records (a trailing ";") are skipped quietly; a record with
    /// fewer than four fields or an ID that is not a decimal integer is skipped with an error line.
    static std::vector<AdsInfor> ParseCatalogue(const std::string& text);

    bool operator==(const AdsInfor&) const = default;
};

} // namespace lq
