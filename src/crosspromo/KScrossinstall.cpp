#include "crosspromo/KScrossinstall.h"

#include <algorithm>
#include <future>
#include <memory>

#include "crosspromo/CrossAdsView.h"
#include "crosspromo/VideoCache.h"
#include "platform/audio/VideoDecoder.h"
#include "platform/audio/VideoPlayer.h"
#include "platform/core/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/net/HttpClient.h"
#include "platform/net/OpenURL.h"
#include "platform/net/Reachability.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace lq {

Ref<KScrossinstall> KScrossinstall::instance;

LQ_REFLECT(KScrossinstall) {
    Reflect<KScrossinstall>("KScrossinstall")
        .field("videoPlayer", &KScrossinstall::videoPlayer)
        .method("HideAds", &KScrossinstall::HideAds)
        .method("LoadLinkGame", &KScrossinstall::LoadLinkGame);
}

namespace {
constexpr const char* kCanvasTemplate = "CanvasTemplate";
constexpr const char* kViewTemplate = "CrossAds";
// The packaged texture the promotion video plays into (a blank portrait frame until a video runs).
constexpr const char* kVideoTexture = "CrossTVVertical.svg";

std::string InfoKey(int index) {
    return std::string(KScrossinstall::CROSS_INFO) + std::to_string(index);
}

// Counts a download from its start to its end, however the routine ends (finished, or killed with
// its host).
struct DownloadCount {
    int* count;
    explicit DownloadCount(int* c) : count(c) { ++*count; }
    ~DownloadCount() { --*count; }
    DownloadCount(const DownloadCount&) = delete;
    DownloadCount& operator=(const DownloadCount&) = delete;
};

// However a download routine ends, its request is not left running and its temporary file is not
// left on the disk.
struct DownloadCleanup {
    std::shared_ptr<HttpRequest> request;
    std::string temporary;
    ~DownloadCleanup() {
        if (request && !request->Done()) request->Cancel();
        if (!temporary.empty()) AppFolders::DeleteFile(temporary);
    }
};

std::size_t MaxBytes(const char* setting, int fallback) {
    const int bytes = Settings::GetInt(setting, fallback);
    return std::size_t(bytes > 0 ? bytes : fallback);
}

std::string FillId(const char* pattern, const AdsInfor& adsInfor) {
    std::string name(pattern);
    const std::string placeholder = "{0}";
    name.replace(name.find(placeholder), placeholder.size(), std::to_string(adsInfor.ID));
    return AppFolders::DataDir() + name;
}

template <typename T> bool Ready(const T& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
} // namespace

void KScrossinstall::Awake() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        duplicate_ = true;
        Scene::Destroy(gameObject());
    }
    GameObject::DontDestroyOnLoad(gameObject());
}

void KScrossinstall::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void KScrossinstall::Start() {
    if (duplicate_) return;
    // Downloads that a killed run left half-written (once per run and data folder).
    static std::string swept;
    if (swept != AppFolders::DataDir()) {
        swept = AppFolders::DataDir();
        VideoCache::RemoveStaleTemporaries(swept);
    }

    // The video module (libav and its codecs, some 35 libraries and 14 MB) is not loaded during
    // the start: a new catalogue loads it beside the game when it arrives, and promotions an
    // earlier run stored are shown at a level's end at the earliest, so theirs loads a second in.
    if (CrossAdsTotal() > 0) {
        Ref<KScrossinstall> self(this);
        Delay(
            [self] {
                if (KScrossinstall* k = self) k->VideoModule();
            },
            1.0f);
    }

    VideoPlayer* player = GetComponent<VideoPlayer>();
    if (!player) player = gameObject()->AddComponent<VideoPlayer>();
    videoPlayer = player;
    player->isLooping = true;
    {
        Ref<KScrossinstall> self(this);
        player->errorReceived = [self](const std::string& message) {
            if (KScrossinstall* k = self) k->OnVideoError(message);
        };
    }
    player->audioOutputMode = VideoAudioOutputMode::AudioSource; // no source assigned: silent
    std::string err;
    player->targetTexture = Resources::Load<Texture>(kVideoTexture, &err);
    if (!player->targetTexture)
        Log::Error(std::string("KScrossinstall: video texture \"") + kVideoTexture + "\": " + err);

    GameObject* canvas = Templates::Instantiate(kCanvasTemplate, transform());
    if (!canvas) {
        Log::Error(std::string("KScrossinstall: template \"") + kCanvasTemplate +
                   "\" could not be built; the promotion view is off");
        return;
    }
    if (Canvas* c = canvas->GetComponent<Canvas>()) c->worldCamera = Camera::main();

    GameObject* viewObject = Templates::Instantiate(kViewTemplate, canvas->transform());
    CrossAdsView* view = viewObject ? viewObject->GetComponent<CrossAdsView>() : nullptr;
    if (!view) {
        Log::Error(std::string("KScrossinstall: template \"") + kViewTemplate +
                   "\" could not be built or has no CrossAdsView; the promotion view is off");
        if (viewObject) Scene::Destroy(viewObject);
        return;
    }
    crossAdsView = view;
    Log::Info("KScrossinstall: promotion view created");

    tv = view->tv;
    txtShowName = view->txtShowName;
    obcrossinstall = view->obcrossinstall;
    if (GameObject* screen = tv) {
        tvcg = screen->GetComponent<CanvasGroup>();
        if (Image* image = screen->GetComponent<Image>()) {
            if (player->targetTexture) image->sprite = Sprite::Create(player->targetTexture);
            image->SetNativeSize();
        }
        screen->transform()->SetLocalScale({0, 0, 0});
    }
    if (CanvasGroup* cg = tvcg) cg->alpha = 0;
    HideAds();
}

void KScrossinstall::Update() {
    ExecuteOnMainThread.Drain();
}

void KScrossinstall::InitCrossAds(const std::string& item) {
    Log::Info("InitCrossAds");
    Ref<KScrossinstall> self(this);
    ExecuteOnMainThread.Enqueue([self, item] {
        if (KScrossinstall* k = self) k->CatalogueStep(item);
    });
}

void KScrossinstall::CatalogueStep(const std::string& item) {
    if (item.empty()) return;
    // A new catalogue replaces the one held: appending would give the same games second positions
    // and download them twice.
    // Only the head of a long catalogue is read (parsing thousands of records would cost frames),
    // and only its first MaxGames() games are used.
    const size_t maxRecords = size_t(MaxGames()) * 4;
    size_t records = 0, end = 0;
    while (records < maxRecords && end < item.size()) {
        const size_t at = item.find(';', end);
        end = at == std::string::npos ? item.size() : at + 1;
        ++records;
    }
    const bool cut = end < item.size();
    listCrossInfo = AdsInfor::ParseCatalogue(cut ? item.substr(0, end) : item);
    if (cut || int(listCrossInfo.size()) > MaxGames()) {
        Log::Error("Cross promotion catalogue (\"ad_inhouse\") lists more than " +
                   std::to_string(MaxGames()) + " games; only the first " + std::to_string(MaxGames()) +
                   " are used");
        if (int(listCrossInfo.size()) > MaxGames()) listCrossInfo.resize(size_t(MaxGames()));
    }
    if (listCrossInfo.empty()) return;
    SetCrossAdsTotal(int(listCrossInfo.size()));
    StartCoroutine(FetchMissing(listCrossInfo));
}

Routine KScrossinstall::FetchMissing(std::vector<AdsInfor> list) {
    DownloadCount counting(&activeDownloads_);
    // Which file completes a position depends on whether videos play here. Loading the video
    // module may take a moment: not in the frame.
    std::shared_future<bool> module = VideoModule();
    WaitUntil known([module] { return Ready(module); });
    co_await known;
    const bool videos = module.get();
    for (int k = 0; k < int(list.size()); ++k) {
        const AdsInfor& entry = list[size_t(k)];
        const std::string path = MediaPath(entry, videos);
        std::optional<AdsInfor> stored = AdsInfo_Load(k);
        if (stored && stored->ID == entry.ID && AppFolders::FileExists(path)) continue;
        if (AppFolders::FileExists(path)) AppFolders::DeleteFile(path);
        StartCoroutine(DownloadVideo(entry, k));
    }
}

std::shared_future<bool> KScrossinstall::VideoModule() {
    if (!videoModule_.valid())
        videoModule_ = std::async(std::launch::async, [] { return VideoDecoder::Available(); }).share();
    return videoModule_;
}

bool KScrossinstall::ShowsVideos() {
    return VideoModule().get();
}

std::string KScrossinstall::MediaPath(const AdsInfor& adsInfor, bool videos) const {
    return videos ? GetCachePath(adsInfor) : GetIconCachePath(adsInfor);
}

Routine KScrossinstall::DownloadVideo(AdsInfor adsInfor, int index) {
    DownloadCount counting(&activeDownloads_);
    bool videos = false;
    {
        // What is downloaded must be checked by the video module; without it (no libav on this
        // machine, or the browser) videos are off and the game's icon is fetched instead (the
        // loader has said why, once).
        std::shared_future<bool> module = VideoModule();
        WaitUntil loaded([module] { return Ready(module); });
        co_await loaded;
        videos = module.get();
    }
    const std::string link = videos ? adsInfor.videoUrl : adsInfor.IconLink();
    if (link.empty()) {
        Log::Error("KScrossinstall: catalogue entry " + std::to_string(adsInfor.ID) + " has no " +
                   (videos ? "video" : "icon") + " link");
        co_return;
    }
    const std::string path = MediaPath(adsInfor, videos);
    DownloadCleanup cleanup;
    cleanup.temporary = VideoCache::TemporaryFor(path);
    HttpClient::RequestOptions options;
    options.toFile = cleanup.temporary;
    options.maxBytes =
        videos ? MaxBytes("crosspromo.maxbytes", 64 << 20) : MaxBytes("crosspromo.iconmaxbytes", 1 << 20);
    options.totalTimeoutSeconds = Settings::GetFloat("crosspromo.timeout", 120.0f);
    cleanup.request = HttpClient::Shared().Get(link, options);
    Log::Info("Downloading!" + link);
    // Named, not a temporary of the co_await: GCC 12 destroys a closure made inside a co_await
    // expression twice, which here would release the request under our feet.
    std::shared_ptr<HttpRequest> request = cleanup.request;
    WaitUntil finished([request] { return request->Done(); });
    co_await finished;
    if (request->NetworkError() || request->HttpError()) {
        Log::Error("download error: " + adsInfor.videoUrl + ": " + request->ErrorText());
        co_return;
    }
    if (request->Received() == 0) {
        // An empty answer is no video; recording it would show a blank screen for good.
        Log::Error("download error: empty response from " + link);
        co_return;
    }
    // A body that is not a video we can play or an icon we can show (an error page served with
    // 200, a playlist) is never kept. The check decodes a frame or the picture, so it runs beside
    // the game, not in its frame.
    std::future<std::string> probe = std::async(std::launch::async, [file = cleanup.temporary, videos] {
        std::string why;
        return (videos ? VideoDecoder::Probe(file, &why) : LoadIcon(file, &why) != nullptr) ? std::string()
                                                                                            : why;
    });
    WaitUntil probed([&probe] { return Ready(probe); });
    co_await probed;
    if (const std::string why = probe.get(); !why.empty()) {
        Log::Error("download error: " + link + " is not " +
                   (videos ? "a playable video" : "an icon to show") + " (" + why + "); not kept");
        co_return;
    }
    std::string why;
    const bool written = AtomicFile::Publish(cleanup.temporary, path, &why);
    cleanup.temporary.clear();
    if (!written) {
        Log::Error("download error: " + why);
        co_return;
    }
    AdsInfor_Save(adsInfor, index);
    Log::Info("File Saved!");
}

void KScrossinstall::OnVideoError(const std::string& message) {
    // Without the video module nothing plays, and no file is to blame.
    if (!input || !VideoDecoder::Available()) return;
    const AdsInfor broken = *input;
    const std::string path = GetCachePath(broken);
    VideoPlayer* player = videoPlayer;
    if (!player || player->url != path) return;
    // A cached file that does not play would show a blank screen at every popup: it goes, with its
    // record, and is fetched again (once per run; the next catalogue fetches it otherwise).
    Log::Error("Cross promotion video " + path + " does not play (" + message +
               "); removed to be fetched again");
    DropCached(broken, path);
    input.reset();
    if (GameObject* screen = tv) screen->SetActive(false);
    if (Text* name = txtShowName) name->text = "";
    const bool inCatalogue = inputIndex_ >= 0 && inputIndex_ < int(listCrossInfo.size()) &&
                             listCrossInfo[size_t(inputIndex_)].ID == broken.ID;
    const bool again = std::find(refetched_.begin(), refetched_.end(), broken.ID) != refetched_.end();
    if (inCatalogue && !again) {
        refetched_.push_back(broken.ID);
        StartCoroutine(DownloadVideo(listCrossInfo[size_t(inputIndex_)], inputIndex_));
    }
    inputIndex_ = -1;
}

void KScrossinstall::DropCached(const AdsInfor& broken, const std::string& path) {
    AppFolders::DeleteFile(path);
    if (inputIndex_ < 0) return;
    if (std::optional<AdsInfor> stored = AdsInfo_Load(inputIndex_); stored && stored->ID == broken.ID)
        ClearAdsInfo(broken, inputIndex_);
}

std::optional<AdsInfor> KScrossinstall::AdsInfo_Load(int index) {
    const std::string key = InfoKey(index);
    const std::string text = PlayerPrefs::GetString(key, "");
    if (text.empty()) return std::nullopt;
    std::string why;
    std::optional<AdsInfor> info = AdsInfor::FromJson(text, &why);
    if (!info) Log::Error("cant load Ads infor: " + key + ": " + why);
    return info;
}

void KScrossinstall::AdsInfor_Save(const AdsInfor& adsInfor, int index) {
    PlayerPrefs::SetString(InfoKey(index), adsInfor.ToJson());
    PlayerPrefs::Save();
}

void KScrossinstall::ClearAdsInfo(const AdsInfor&, int index) {
    PlayerPrefs::SetString(InfoKey(index), "");
    PlayerPrefs::Save();
}

int KScrossinstall::MaxGames() {
    return std::clamp(Settings::GetInt("crosspromo.maxgames", kMaxGames), 1, 1000);
}

int KScrossinstall::CrossAdsTotal() {
    // Each counted position is a store read at every popup: a damaged count must not freeze it.
    return PlayerPrefs::GetIntInRange(CROSS_TOTAL, 0, MaxGames(), 0);
}

void KScrossinstall::SetCrossAdsTotal(int total) {
    PlayerPrefs::SetInt(CROSS_TOTAL, total);
}

std::string KScrossinstall::GetCachePath(const AdsInfor& adsInfor) {
    return FillId(videoCachePath, adsInfor);
}

std::string KScrossinstall::GetIconCachePath(const AdsInfor& adsInfor) {
    return FillId(iconCachePath, adsInfor);
}

std::shared_ptr<Texture> KScrossinstall::LoadIcon(const std::string& path, std::string* why) {
    auto fail = [why](const std::string& text) -> std::shared_ptr<Texture> {
        if (why) *why = text;
        return nullptr;
    };
    const std::optional<std::vector<std::uint8_t>> bytes = AppFolders::ReadFile(path);
    if (!bytes) return fail("cannot read " + path);
    // The signature, then the header chunk with the size as two big-endian 32-bit numbers.
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const std::vector<std::uint8_t>& b = *bytes;
    if (b.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin()) ||
        std::string(b.begin() + 12, b.begin() + 16) != "IHDR")
        return fail("not a PNG picture");
    auto be32 = [&b](size_t at) {
        return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
               (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
    };
    const std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > std::uint32_t(kMaxIconSide) || h > std::uint32_t(kMaxIconSide))
        return fail(std::to_string(w) + "x" + std::to_string(h) + " pixels; icons are 1 to " +
                    std::to_string(kMaxIconSide) + " pixels a side");
    std::string error;
    std::shared_ptr<Texture> icon = Texture::LoadFile(path, &error);
    return icon ? icon : fail(error);
}

TweenRef KScrossinstall::Delay(Callback OnDone, float time) {
    return Tweens::Float(nullptr, 0.0f, 1.0f, time, [value = 0.0f](float v) mutable { value = v; })
        .OnComplete(std::move(OnDone));
}

void KScrossinstall::ShowCrossAds(RectTransform* containter, float delay) {
    if (!containter) return;
    Transform* slot = containter->transform();
    slot->SetAsLastSibling();
    CrossAdsView* view = crossAdsView;
    GameObject* screen = tv;
    if (!view || !screen) return;

    if (clickAttachedTo_.get() != view) {
        Ref<KScrossinstall> self(this);
        view->OnClickCross.AddListener([self] {
            if (KScrossinstall* k = self) k->LoadLinkGame();
        });
        clickAttachedTo_ = view;
    }

    Transform* vt = view->transform();
    vt->SetParent(slot, true);
    vt->SetLocalPosition({0, 0, 0});
    vt->SetLocalEulerAngles({0, 0, 0});

    screen->transform()->SetLocalScale({0, 0, 0});
    if (CanvasGroup* cg = tvcg) cg->alpha = 0;
    screen->transform()->SetLocalPosition({0, 0, 0});
    view->gameObject()->SetActive(true);

    const int total = CrossAdsTotal();
    if (total == 0) return;
    const bool videos = ShowsVideos();
    std::vector<std::pair<AdsInfor, int>> candidates;
    for (int i = 0; i < total; ++i)
        if (std::optional<AdsInfor> info = AdsInfo_Load(i);
            info && AppFolders::FileExists(MediaPath(*info, videos)))
            candidates.emplace_back(*info, i);
    if (candidates.empty()) return;

    const auto& chosen = candidates[size_t(GameRandom::Range(int(candidates.size())))];
    input = chosen.first;
    inputIndex_ = chosen.second;
    const std::string path = MediaPath(*input, videos);
    if (!AppFolders::FileExists(path)) return;
    if (!videos) {
        if (!PrepareIcon()) return;
    } else if (VideoPlayer* player = videoPlayer) {
        player->url = path;
    }
    Ref<KScrossinstall> self(this);
    Delay(
        [self] {
            if (KScrossinstall* k = self) k->Reveal();
        },
        delay);
}

void KScrossinstall::Reveal() {
    if (GameObject* badge = obcrossinstall) {
        badge->SetActive(true);
        badge->transform()->SetLocalScale({1, 1, 1});
    }
    if (GameObject* screen = tv) {
        screen->SetActive(true);
        TweenRef scale = Tweens::Scale(screen->transform(), 1.0f, 0.35f);
        if (CrossAdsView* view = crossAdsView) scale.SetEase(view->curveIn);
    }
    if (CanvasGroup* cg = tvcg) {
        Ref<CanvasGroup> group(cg);
        Tweens::Float(cg, cg->alpha, 1.0f, 0.35f, [group](float a) {
            if (CanvasGroup* g = group) g->alpha = a;
        }).SetEase(Ease::InQuad);
    }
    if (VideoPlayer* player = videoPlayer; player && ShowsVideos()) player->Play();
    if (Text* name = txtShowName) name->text = input ? input->NameGame : std::string();
}

bool KScrossinstall::PrepareIcon() {
    GameObject* screen = tv;
    Image* image = screen ? screen->GetComponent<Image>() : nullptr;
    if (!input || !image) return false;
    if (!iconSprite_ || iconId_ != input->ID) {
        const std::string path = GetIconCachePath(*input);
        std::string why;
        std::shared_ptr<Texture> icon = LoadIcon(path, &why);
        if (!icon) {
            Log::Error("Cross promotion icon " + path + " does not load (" + why +
                       "); removed to be fetched again");
            DropCached(*input, path);
            input.reset();
            inputIndex_ = -1;
            return false;
        }
        iconSprite_ = Sprite::Create(icon);
        iconId_ = input->ID;
    }
    // The icon keeps its shape inside the screen's frame.
    image->sprite = iconSprite_;
    image->preserveAspect = true;
    return true;
}

void KScrossinstall::HideAds() {
    CrossAdsView* view = crossAdsView;
    if (!view) return;
    view->gameObject()->SetActive(false);
    if (GameObject* screen = tv) screen->SetActive(false);
    if (GameObject* badge = obcrossinstall) badge->SetActive(false);
}

void KScrossinstall::LoadLinkGame() {
    if (!input) return;
    if (Reachability::IsReachable()) {
        OpenURL(input->GameUrl);
    } else if (Text* name = txtShowName) {
        name->text = "Connect Internet!";
    }
}

} // namespace lq
