#include "app/GameHost.h"

#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <nlohmann/json.hpp>

#include "app/DesktopControls.h"
#include "diagnostics/StorageNotice.h"
#include "gamecore/SectionSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/VideoPlayer.h"
#include "platform/core/CrashReport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputSource.h"
#include "platform/reflect/Templates.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/Window.h"
#include "platform/services/Services.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Settings.h"

namespace lq {

namespace {
constexpr const char* kMainScene = "scene/main";
}

GameHost::GameHost(const Options& options) : options_(options) {
#if defined(__GLIBC__)
    // Pictures (rasters, textures, captures) are large blocks freed at every level change. A fixed
    // threshold keeps them in blocks of their own that go back to the system when freed; the
    // allocator's own sliding threshold would move them into the heap, where the freed space
    // stays resident and the process grows and shrinks by megabytes from level to level.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // Before Start: callers look at the shipped levels before the scene is built.
    if (!options_.resources.empty()) Resources::SetRoot(options_.resources);
}

GameHost::~GameHost() {
    TearDownScene();
    Services::Stop();
    if (storeInstalled_) PlayerPrefs::Use(previousStore_);
    input_.reset(); // it stops listening to the window, so it goes first
    window_.reset();
    AudioSystem::SetDeviceAllowed(true);
    Sprite::SetRasterCache("");
    Sprite::SetDrawNearestWhileRasterising(false);
}

bool GameHost::Start() {
    if (!options_.dataDir.empty()) {
        if (options_.fresh) {
            std::error_code ec;
            std::filesystem::remove_all(options_.dataDir, ec);
        }
        AppFolders::SetDataDir(options_.dataDir);
        // Caches and pictures of a run with its own data folder stay inside it.
        AppFolders::SetCacheDir(AppFolders::JoinPath(options_.dataDir, "cache"));
        if (!Settings::Has("share.dir"))
            Settings::Set("share.dir", AppFolders::JoinPath(options_.dataDir, "pictures"));
    }
    dataDir_ = AppFolders::DataDir();
    // Rasterised art survives the level's unload and the program: the next visit reads a file.
    Sprite::SetRasterCache(AppFolders::JoinPath(AppFolders::CacheDir(), "sprites"));
    std::filesystem::create_directories(dataDir_);
    // A run with its own data folder keeps everything there; otherwise the desktop's folders.
    const bool ownFolder = !options_.dataDir.empty();
    const std::string stateDir = ownFolder ? dataDir_ : AppFolders::StateDir();
    Log::SetFile(AppFolders::JoinPath(stateDir, "larkenquest.log"));
    CrashReport::Install(AppFolders::JoinPath(stateDir, "crash-report.txt"), LQ_VERSION);
    settingsFile_ = AppFolders::JoinPath(ownFolder ? dataDir_ : AppFolders::ConfigDir(), Settings::kFileName);
    // Settings kept in the data folder by earlier versions move to the settings folder (copied;
    // the old file stays where it was).
    const std::string oldSettings = AppFolders::JoinPath(dataDir_, Settings::kFileName);
    if (!ownFolder && !AppFolders::FileExists(settingsFile_) && AppFolders::FileExists(oldSettings)) {
        if (auto bytes = AppFolders::ReadFile(oldSettings);
            bytes && AppFolders::WriteFileAtomic(settingsFile_, *bytes))
            Log::Info("Settings: copied " + oldSettings + " to " + settingsFile_);
    }
    Settings::LoadFile(settingsFile_);
    if (options_.headless) {
        AudioSystem::SetDeviceAllowed(false); // nobody listens; the sound log still records every sound
        // Scripts and bots must not open browsers or file managers.
        if (!Settings::Has("url.open")) Settings::Set("url.open", "false");
        if (!Settings::Has("share.open")) Settings::Set("share.open", "false");
        // Frame by frame on the fixed step: every picture the same at every run.
        VideoPlayer::SetWaitForFrames(true);
    }
    // A store that cannot save says so on screen as well as in the log.
    store_.SetFaultHandler([](const std::string& reason) { StorageNotice::Post(reason); });
    store_.Open(AppFolders::JoinPath(dataDir_, "progress.db"));
    previousStore_ = PlayerPrefs::Use(&store_);
    storeInstalled_ = true;
    if (progressLevel_ > 0) {
        if (SectionSettings::LastLevel() < progressLevel_) SectionSettings::SetLastLevel(progressLevel_);
        SectionSettings::SetCurrentLevel(progressLevel_);
    }
    Services::StartLocal(dataDir_);

    std::string err;
    if (options_.headless) {
        window_ = Window::CreateHeadless(options_.width, options_.height, &err);
    } else {
        window_ = Window::Create(WindowOptions(), &err);
    }
    if (!window_) {
        Log::Error("cannot open the game's window: " + err);
        return false;
    }
    if (!options_.headless) input_ = std::make_unique<SdlInputSource>(*window_);
    window_->onStateChange = [this](Window::StateChange c) {
        switch (c) {
        case Window::StateChange::FocusLost:
            SetFocused(false);
            break;
        case Window::StateChange::FocusGained:
            SetFocused(true);
            break;
        case Window::StateChange::Minimized:
            SetMinimized(true);
            break;
        case Window::StateChange::Restored:
            SetMinimized(false);
            break;
        }
    };
    engine_.SetWindow(window_.get());
    engine_.headlessClock = options_.headless;   // the fixed step is the clock headless
    engine_.drawEveryFrame = !options_.headless; // nobody looks until a picture is asked for
    // Someone looks at a window: a size no preparation foresaw waits a frame or two on the worker
    // rather than holding up the frame. Headless pictures stay exact.
    Sprite::SetDrawNearestWhileRasterising(!options_.headless);
    BuildScene();
    return started_;
}

void GameHost::BuildScene() {
    Input::Reset();
    scene_ = std::make_unique<Scene>();
    engine_.SetScene(scene_.get());
    scene_->GetOrAddSystem<RenderSystem>();
    scene_->GetOrAddSystem<AudioSystem>();
    std::vector<std::string> errors;
    GameObject* root = Templates::Instantiate(kMainScene, nullptr, &errors);
    started_ = root != nullptr;
    (new GameObject("StorageNotice"))->AddComponent<StorageNotice>();
    if (!root) {
        Log::Error("the main scene \"" + std::string(kMainScene) + "\" could not be built");
        return;
    }
    auto* keys = (new GameObject("DesktopControls"))->AddComponent<DesktopControls>();
    keys->onToggleFullscreen = [this] { ToggleFullscreen(); };
}

Window::Options GameHost::WindowOptions() const {
    Window::Options wo;
    wo.iconFile = Resources::FullPath("icon.svg");
    wo.fullscreen = options_.fullscreen || Settings::GetBool("window.fullscreen", false);
    const std::string driver = Settings::GetString("render.driver", "auto");
    if (!Window::ParseRendererChoice(driver, wo.renderer))
        Log::Warning("Settings: render.driver is \"" + driver +
                     "\"; expected auto, software or accelerated (auto is used)");
    if (options_.sizeGiven) {
        wo.width = options_.width;
        wo.height = options_.height;
        return wo;
    }
    // The size of the last run, else the largest portrait window the screen has room for.
    wo.width = Settings::GetInt("window.width", 0);
    wo.height = Settings::GetInt("window.height", 0);
    wo.fitToDisplay = wo.width < 90 || wo.height < 160;
    wo.shrinkToDisplay = true;
    return wo;
}

void GameHost::SetFocused(bool focused) {
    focused_ = focused;
    UpdatePause();
}

void GameHost::SetMinimized(bool minimized) {
    minimized_ = minimized;
    UpdatePause();
}

void GameHost::UpdatePause() {
    const bool pause = minimized_ || (!focused_ && Settings::GetBool("pause.onfocusloss", true));
    if (pause == paused_) return;
    paused_ = pause;
    engine_.paused = pause;
    AudioSystem::SetPaused(pause);
    if (pause) Input::ReleaseAll(); // a drag in progress ends; the game sees it let go on return
    if (scene_) scene_->SendApplicationPause(pause);
    Log::Info(pause ? "Paused: the game's window is in the background" : "Resumed");
}

void GameHost::ToggleFullscreen() {
    if (!window_) return;
    window_->SetFullscreen(!window_->fullscreen());
    SaveWindowSettings();
}

void GameHost::SaveWindowSettings() {
    if (!window_ || settingsFile_.empty()) return;
    nlohmann::json window = nlohmann::json::object();
    window["window.fullscreen"] = window_->fullscreen();
    if (!window_->headless()) {
        auto [w, h] = window_->windowedSize();
        window["window.width"] = w;
        window["window.height"] = h;
    }
    Settings::MergeIntoFile(settingsFile_, window);
}

void GameHost::TearDownScene() {
    engine_.SetScene(nullptr);
    scene_.reset(); // its tweens end with it
}

void GameHost::Restart() {
    // As a crash would: nothing is saved on the way out; the store already holds every write.
    TearDownScene();
    Services::Stop();
    store_.Open(AppFolders::JoinPath(dataDir_, "progress.db"));
    Services::StartLocal(dataDir_);
    BuildScene();
}

void GameHost::Frame(float dt) {
    engine_.Tick(dt);
}

int GameHost::RunWindowLoop() {
    FramePacer pacer;
    while (!window_->quitRequested()) {
        engine_.Tick(pacer.BeginFrame());
        if (afterFrame && !afterFrame()) break;
        pacer.WaitForNextFrame();
    }
    SaveWindowSettings();
    return 0;
}

} // namespace lq
