#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

namespace lq {

/// A packaged asset (sprite, clip, texture, material…), shared by everything that uses it.
class Asset {
  public:
    virtual ~Asset() = default;
    /// Resource path it was loaded from ("sprites/hero/body.svg"); empty for assets made at run time.
    std::string path;
};

/// The packaged resources: a folder (resources/) read by resource path.
class Resources {
  public:
    /// Folder that holds the packaged resources (default: the source tree's resources/).
    static void SetRoot(const std::string& dir);
    static const std::string& Root();
    /// Folder of the game's font files (default: the build tree's copy).
    static void SetFontDir(const std::string& dir);
    static const std::string& FontDir();

    /// Where an installed or unpacked game keeps its data, found from the program's own folder so
    /// a moved installation still runs. Tried in order: `overrideDir` (--resources), the
    /// LARKENQUEST_RESOURCES environment variable, <program folder>/../share/larkenquest/resources,
    /// <program folder>/resources, and the source tree only for a program run from its build folder.
    /// The first folder holding the main scene wins. Fonts come from the folder beside it
    /// ("fonts"), then the build tree's copy (build folder only), then the system's DejaVu fonts.
    struct Location {
        std::string root;               ///< empty: nothing found
        std::string fontDir;            ///< empty: no font found
        std::vector<std::string> tried; ///< every resource folder looked at, in order
    };
    static Location Locate(const std::string& overrideDir, const std::string& programDir);
    /// The running program's folder (with a trailing '/'), empty when it cannot be told.
    static std::string ProgramDir();
    /// Full file path of a resource path.
    static std::string FullPath(const std::string& resourcePath);
    /// A template by path without extension ("Level/lv7" reads Level/lv7.json). Cached; null with
    /// `error` set when the file is missing or is not valid JSON.
    static std::shared_ptr<const nlohmann::json> LoadJson(const std::string& path,
                                                          std::string* error = nullptr);
    static bool Exists(const std::string& resourcePath);

    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path, std::string& error)>;
    /// Asset types register how they load (the renderer registers sprites, audio registers clips).
    /// `degrades`: a template whose asset of this type cannot be loaded still builds, with the fault
    /// logged and the field left empty (a broken sound plays nothing, a broken picture draws nothing).
    static void RegisterLoader(std::type_index type, Loader loader, bool degrades = false);
    static bool Degrades(std::type_index type);
    /// Loads (or returns the cached) asset; null with `error` set when it cannot be loaded.
    static std::shared_ptr<Asset> LoadAsset(std::type_index type, const std::string& path,
                                            std::string* error);
    template <class A> static std::shared_ptr<A> Load(const std::string& path, std::string* error = nullptr) {
        return std::static_pointer_cast<A>(LoadAsset(std::type_index(typeid(A)), path, error));
    }
    /// Drops cached assets and templates that nothing references any more.
    static void UnloadUnusedAssets();
    /// Everything handed out while a Keeper is recording stays cached for as long as the Keeper
    /// lives, whatever UnloadUnusedAssets is called in between: a level built out of sight to
    /// prepare its art keeps the templates and assets its real load will ask for a moment later.
    /// One records at a time (main thread).
    class Keeper {
      public:
        void Record(); ///< starts recording (what it kept before stays kept)
        void Stop();
        void Release(); ///< lets go of everything kept
        size_t size() const { return kept_.size(); }
        ~Keeper();

      private:
        friend class Resources;
        std::vector<std::shared_ptr<const void>> kept_;
    };
    static size_t CachedAssetCount();
};

} // namespace lq
