#pragma once
// The whole game shell on a headless scene: the real main scene, a temporary resource folder that
// serves the real art and sounds plus small fixture levels, the local ad network on its own
// thread, and a log of what the service bridge was asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "game/BaseButton.h"
#include "game/GameController.h"
#include "game/UIController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/reflect/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/Services.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace lq::test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// Every line the log sees while it lives.
class LogLines {
  public:
    LogLines() {
        id_ = Log::AddSink([this](Log::Level level, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(level, std::string(line));
        });
    }
    ~LogLines() { Log::RemoveSink(id_); }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    std::vector<std::string> Info() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (auto& [l, s] : lines_)
            if (l == Log::Level::Info) out.push_back(s);
        return out;
    }
    std::vector<std::string> Errors() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (auto& [l, s] : lines_)
            if (l == Log::Level::Error) out.push_back(s);
        return out;
    }
    /// The interstitial positions the bridge was asked for, in order.
    std::vector<std::string> Interstitials() {
        static const std::set<std::string> names{"LoadLevel",       "NextButtonClick", "ShowWinPopup",
                                                 "BackButtonClick", "BackToMainMenu",  "ShowLosePopup"};
        std::vector<std::string> out;
        for (auto& s : Info())
            if (names.count(s)) out.push_back(s);
        return out;
    }
    int Count(const std::string& line) {
        auto info = Info();
        return int(std::count(info.begin(), info.end(), line));
    }
    bool AnyError(const std::string& needle) {
        for (auto& e : Errors())
            if (e.find(needle) != std::string::npos) return true;
        return false;
    }

  private:
    int id_ = 0;
    std::mutex mutex_;
    std::vector<std::pair<Log::Level, std::string>> lines_;
};

class ShellHarness {
  public:
    static constexpr float kDt = 1.0f / 60.0f;

    static LocalAdNetwork::Config AdConfig() {
        LocalAdNetwork::Config c;
        c.interstitialLatency = 0.1;
        c.videoLength = 0.5;
        c.autoClose = true;
        c.fill = 1.0;
        return c;
    }

    explicit ShellHarness(LocalAdNetwork::Config config = AdConfig()) : ads_(config) {
        KeyValueStore::Default().OpenMemory();
        Input::Reset();
        AudioLog::Clear();
        GameRandom::Seed(7);
        Screen::SetSize(540, 960);
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "lq-shell-XXXXXX").string();
        root_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
        const fs::path res = LQ_RESOURCE_DIR;
        for (auto& e : fs::directory_iterator(res))
            if (e.path().filename() != "Level")
                fs::create_directory_symlink(e.path(), fs::path(root_) / e.path().filename());
        fs::create_directories(fs::path(root_) / "Level");
        fixture_ = ReadFile(std::string(LQ_TEST_DIR) + "/game/fixtures/level.json");
        for (int n = 1; n <= 80; ++n)
            SetLevel(n, fixture_);
        previousRoot_ = Resources::Root();
        Resources::SetRoot(root_);
        Resources::UnloadUnusedAssets();
        Services services;
        services.ads = &ads_;
        services.localAds = &ads_;
        Services::Install(services);
        engine_.headlessClock = true;
        engine_.feedInput = [this] { FeedTap(); };
    }

    ~ShellHarness() {
        scene_.reset();
        Services::Install(Services{});
        Resources::SetRoot(previousRoot_);
        Resources::UnloadUnusedAssets();
        KeyValueStore::Default().OpenMemory();
        Screen::SetSize(540, 960);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    /// Writes (or replaces) the template of level n.
    void SetLevel(int n, const std::string& text) {
        std::ofstream(root_ + "/Level/lv" + std::to_string(n) + ".json") << text;
        Resources::UnloadUnusedAssets();
    }
    void RemoveLevel(int n) {
        std::filesystem::remove(root_ + "/Level/lv" + std::to_string(n) + ".json");
        Resources::UnloadUnusedAssets();
    }

    /// Builds the main scene (or a template text that includes it with overrides); the first frame
    /// runs the start steps.
    void Launch(const std::string& variant = "") {
        if (!variant.empty()) variant_ = variant;
        scene_ = std::make_unique<Scene>();
        engine_.SetScene(scene_.get());
        std::vector<std::string> errors;
        if (variant_.empty())
            root = Templates::Instantiate("scene/main", nullptr, &errors);
        else
            root = Templates::Build(nlohmann::json::parse(variant_), "variant.json", nullptr, &errors);
        ASSERT_NE(root, nullptr) << (errors.empty() ? "" : errors.front());
        Frame();
    }
    /// A new run on the same store, as after the app was killed.
    void Restart() {
        root = nullptr;
        engine_.SetScene(nullptr);
        scene_.reset();
        Input::Reset();
        Launch();
    }

    /// One program frame (Engine::Tick); a pending tap is fed in its input step.
    void Frame() { engine_.Tick(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Advance(float seconds) { Frames(int(seconds / kDt + 0.5f)); }

    /// A press and release at a screen point over the next two frames (through the event system).
    void TapAt(Vector2 screen) {
        tapAt_ = screen;
        tapPending_ = true;
        Frames(2);
    }
    /// Where a UI object's centre is on screen.
    static Vector2 ScreenCentre(RectTransform* rt) {
        Rect r = rt->rect();
        Vector3 world = rt->TransformPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
        Canvas* c = rt->rootCanvas();
        const Camera* cam = c ? c->eventCamera() : nullptr;
        return cam ? cam->WorldToScreenPoint(world).xy() : world.xy();
    }
    /// A tap at a UI object's centre; a button with a press animation acts when it ends (0.1 s),
    /// and the tap returns then.
    void Tap(const std::string& path) {
        GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        Canvas::ForceUpdateCanvases();
        TapAt(ScreenCentre(go->GetComponent<RectTransform>()));
        UntilPressAnimationEnds(go);
    }
    /// Clicks a button as a press would, without going through the pointer (and, like Tap, through
    /// its press animation).
    void Click(const std::string& path) {
        GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        Button* b = go->GetComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
        UntilPressAnimationEnds(go);
    }
    /// Frames until the press animation has ended and its action had the frame after it (where
    /// the work it queued runs).
    void UntilPressAnimationEnds(GameObject* go) {
        BaseButton* animated = go->GetComponent<BaseButton>();
        if (!animated) return;
        for (int i = 0; animated->isAnimRun && i < 30; ++i)
            Frame();
        Frame();
    }

    GameObject* Find(const std::string& path) const {
        Transform* t = root ? root->transform()->Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    template <class T> T* Get(const std::string& path) const {
        GameObject* go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    bool Active(const std::string& path) const {
        GameObject* go = Find(path);
        return go && go->activeInHierarchy();
    }

    GameController* gc() const { return GameController::instance; }
    UIController* ui() const { return UIController::instance; }
    std::string Music() const {
        SoundManager* sm = SoundManager::instance;
        AudioSource* music = sm ? sm->backgroundSound.get() : nullptr;
        return music && music->clip ? music->clip->name : std::string();
    }
    /// The played level's root (the first child of the level parent not being destroyed).
    GameObject* Level() const {
        GameObject* parent = Find("GameController/LevelParent");
        if (!parent) return nullptr;
        for (Transform* c : parent->transform()->children())
            if (!c->gameObject()->IsDestroying()) return c->gameObject();
        return nullptr;
    }
    bool FadeShown() const { return Active("UI/FadeScreen"); }
    /// Runs frames until the screen fade is gone again (a whole screen change takes 1 s).
    void FinishFade() {
        for (int i = 0; i < 120 && FadeShown(); ++i)
            Frame();
    }

    LocalAdNetwork& ads() { return ads_; }
    Scene* scene() const { return scene_.get(); }

    GameObject* root = nullptr;
    LogLines log;

  private:
    void FeedTap() {
        if (tapPending_) {
            ScriptedInput::Press(tapAt_);
            tapPending_ = false;
            releasePending_ = true;
        } else if (releasePending_) {
            ScriptedInput::Release();
            releasePending_ = false;
        }
    }

    LocalAdNetwork ads_;
    std::unique_ptr<Scene> scene_;
    Engine engine_;
    std::string root_, previousRoot_, fixture_, variant_;
    bool tapPending_ = false, releasePending_ = false;
    Vector2 tapAt_{};
};

} // namespace lq::test
