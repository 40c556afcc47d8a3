#include "crosspromo/KScrossinstall.h"

#include <memory>

#include "crosspromo/CrossAdsView.h"
#include "game/GameRandom.h"
#include "platform/audio/VideoPlayer.h"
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
#include "platform/storage/PlayerPrefs.h"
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

    VideoPlayer* player = GetComponent<VideoPlayer>();
    if (!player) player = gameObject()->AddComponent<VideoPlayer>();
    videoPlayer = player;
    player->isLooping = true;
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
    listCrossInfo = AdsInfor::ParseCatalogue(item);
    if (!listCrossInfo.empty()) SetCrossAdsTotal(int(listCrossInfo.size()));
    for (int k = 0; k < int(listCrossInfo.size()); ++k) {
        const AdsInfor& entry = listCrossInfo[size_t(k)];
        const std::string path = GetCachePath(entry);
        std::optional<AdsInfor> stored = AdsInfo_Load(k);
        if (stored && stored->ID == entry.ID && AppFolders::FileExists(path)) continue;
        if (AppFolders::FileExists(path)) AppFolders::DeleteFile(path);
        StartCoroutine(DownloadVideo(entry, k));
    }
}

Routine KScrossinstall::DownloadVideo(AdsInfor adsInfor, int index) {
    DownloadCount counting(&activeDownloads_);
    if (adsInfor.videoUrl.empty()) {
        Log::Error("KScrossinstall: catalogue entry " + std::to_string(adsInfor.ID) + " has no video link");
        co_return;
    }
    std::shared_ptr<HttpRequest> request = HttpClient::Shared().Get(adsInfor.videoUrl);
    Log::Info("Downloading!" + adsInfor.videoUrl);
    // Named, not a temporary of the co_await: GCC 12 destroys a closure made inside a co_await
    // expression twice, which here would release the request under our feet.
    WaitUntil finished([request] { return request->Done(); });
    co_await finished;
    if (request->NetworkError() || request->HttpError()) {
        Log::Error("download error" + request->ErrorText());
        co_return;
    }
    if (request->Bytes().empty()) {
        // An empty answer is no video; recording it would show a blank screen for good.
        Log::Error("download error: empty response from " + adsInfor.videoUrl);
        co_return;
    }
    const std::string path = GetCachePath(adsInfor);
    // Written under a temporary name and renamed: the cache never holds half a video.
    const bool written = AppFolders::WriteFileAtomic(path, request->Bytes());
    request.reset();
    if (!written) {
        Log::Error("download error: could not write " + path);
        co_return;
    }
    AdsInfor_Save(adsInfor, index);
    Log::Info("File Saved!");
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

int KScrossinstall::CrossAdsTotal() {
    return PlayerPrefs::GetInt(CROSS_TOTAL, 0);
}

void KScrossinstall::SetCrossAdsTotal(int total) {
    PlayerPrefs::SetInt(CROSS_TOTAL, total);
}

std::string KScrossinstall::GetCachePath(const AdsInfor& adsInfor) {
    std::string name = std::string(videoCachePath);
    const std::string placeholder = "{0}";
    name.replace(name.find(placeholder), placeholder.size(), std::to_string(adsInfor.ID));
    return AppFolders::DataDir() + name;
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

    std::vector<AdsInfor> candidates;
    const int total = CrossAdsTotal();
    for (int i = 0; i < total; ++i)
        if (std::optional<AdsInfor> info = AdsInfo_Load(i);
            info && AppFolders::FileExists(GetCachePath(*info)))
            candidates.push_back(*info);
    if (candidates.empty()) return;

    input = candidates[size_t(GameRandom::Range(int(candidates.size())))];
    const std::string path = GetCachePath(*input);
    if (!AppFolders::FileExists(path)) return;
    if (VideoPlayer* player = videoPlayer) player->url = path;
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
    if (VideoPlayer* player = videoPlayer) player->Play();
    if (Text* name = txtShowName) name->text = input ? input->NameGame : std::string();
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
