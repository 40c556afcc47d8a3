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
    /// Where its icon is downloaded from when the catalogue names one; empty: IconLink() derives it.
    std::string iconUrl;

    AdsInfor() = default;
    /// The catalogue's argument order: ID, video link, game link, name (and the icon link, if any).
    AdsInfor(int id, std::string video, std::string game, std::string name, std::string icon = {})
        : ID(id), GameUrl(std::move(game)), videoUrl(std::move(video)), NameGame(std::move(name)),
          iconUrl(std::move(icon)) {}

    /// The icon shown in place of the video where no video can play: `iconUrl`, or else the video
    /// link with its file ending replaced by ".png" (".../promo/seven.mp4?v=2" gives
    /// ".../promo/seven.png?v=2"). Empty when there is neither.
    std::string IconLink() const;

    /// Compact JSON with the members "ID", "GameUrl", "videoUrl", "NameGame" in that order, then
    /// "iconUrl" only when the record has one (records of older catalogues keep their old form).
    std::string ToJson() const;
    /// Reads ToJson's form; nothing (with `error` set) for text that is not such an object.
    static std::optional<AdsInfor> FromJson(const std::string& text, std::string* error = nullptr);

    /// Splits the catalogue text: records at ";", fields at "-" (ID, video link, game link, name,
    /// then an optional icon link: a fifth field that starts with "http://" or "https://"; other
    /// later fields, such as the rest of a hyphenated name, are ignored). Blank records (a trailing ";") are
    /// skipped quietly; a record with fewer than four fields or an ID that is not a decimal integer is
    /// skipped with an error line.
    static std::vector<AdsInfor> ParseCatalogue(const std::string& text);

    bool operator==(const AdsInfor&) const = default;
};

} // namespace lq
