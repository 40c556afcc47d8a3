#pragma once
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/AdsInfor.h"
#include "gamecore/ActionQueue.h"
#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"
#include "platform/tween/Tween.h"

namespace lq {

class CrossAdsView;

/// The cross-promotion manager: takes the catalogue from the remote configuration, downloads each
/// promoted game's video into the data folder (cache{ID}.mp4: streamed into a temporary file,
/// checked to be a playable video, then renamed into place), keeps in the store which positions
/// are complete ("adsInfor" + position, "CROSS_TOTAL"), and places the promotion view into a
/// popup's slot, revealing one cached game at random. A cached video that turns out not to play is
/// removed with its record and fetched again, once per run. Main thread; the catalogue arrives
/// through ExecuteOnMainThread.
///
/// Where no video can play (no video module: the browser, or a machine without libav), each game's
/// icon is fetched instead (icon{ID}.png, a PNG of at most 1024 pixels a side, checked the same way
/// before it is kept) and the view shows the icon with the game's name; the stored records then
/// mean that the icon is complete.
///
/// Limits (settings): crosspromo.maxgames catalogue entries used (16), crosspromo.maxbytes per
/// video (64 MiB), crosspromo.iconmaxbytes per icon (1 MiB), crosspromo.timeout seconds per
/// download (120).
class KScrossinstall : public Component {
  public:
    static Ref<KScrossinstall> instance;
    static constexpr const char* CROSS_INFO = "adsInfor";
    static constexpr const char* CROSS_TOTAL = "CROSS_TOTAL";
    /// Below the data folder; {0} is the record's ID.
    static constexpr const char* videoCachePath = "/cache{0}.mp4";
    /// The icon shown in place of the video where videos are off; below the data folder too.
    static constexpr const char* iconCachePath = "/icon{0}.png";
    /// Icons larger than this on a side are refused unread.
    static constexpr int kMaxIconSide = 1024;
    /// Catalogue entries used at most; the stored count is read within 0..this.
    static constexpr int kMaxGames = 16;

    Ref<VideoPlayer> videoPlayer;
    Ref<GameObject> tv;
    Ref<GameObject> obcrossinstall;
    Ref<CanvasGroup> tvcg;
    Ref<CrossAdsView> crossAdsView;
    ActionQueue ExecuteOnMainThread;
    Ref<Text> txtShowName;
    /// The game chosen by the latest ShowCrossAds.
    std::optional<AdsInfor> input;
    /// The catalogue of this run, in catalogue order.
    std::vector<AdsInfor> listCrossInfo;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    /// Queues the catalogue step for `item` (the text of "ad_inhouse"). Any thread.
    void InitCrossAds(const std::string& item);
    /// Moves the view into `containter` and reveals a cached game after `delay` seconds.
    void ShowCrossAds(RectTransform* containter, float delay);
    void HideAds();
    /// The view's tap: opens the chosen game's page, or says "Connect Internet!" without a network.
    void LoadLinkGame();

    /// The record stored for a catalogue position; nothing when none is stored or it does not parse.
    static std::optional<AdsInfor> AdsInfo_Load(int index);
    static void AdsInfor_Save(const AdsInfor& adsInfor, int index);
    static void ClearAdsInfo(const AdsInfor& adsInfor, int index);
    /// The stored count, within 0..MaxGames(); a stored count outside that is repaired once, with a line.
    static int CrossAdsTotal();
    static int MaxGames();
    static void SetCrossAdsTotal(int total);
    /// The data folder + "/cache{ID}.mp4".
    static std::string GetCachePath(const AdsInfor& adsInfor);
    /// The data folder + "/icon{ID}.png".
    static std::string GetIconCachePath(const AdsInfor& adsInfor);
    /// The icon in `path` when it is one the view shows: a PNG that decodes, 1 to kMaxIconSide
    /// pixels a side (read from its header before decoding). Logs nothing; null with `why` saying
    /// what is wrong otherwise. Any thread (the picture has no device texture yet).
    static std::shared_ptr<Texture> LoadIcon(const std::string& path, std::string* why);

    /// Downloads one video (a routine of this component waiting for the request) and records the
    /// position as complete once the file is written; where videos are off, the game's icon instead.
    Routine DownloadVideo(AdsInfor adsInfor, int index);
    /// Whether the view plays videos (the video module loads) or shows icons. The first call may
    /// wait for the module to load; Start begins loading it beside the game.
    bool ShowsVideos();
    /// Runs `OnDone` after `time` seconds on the tweening clock (a tween of a private value).
    TweenRef Delay(Callback OnDone, float time);

    /// Downloads started and not yet finished.
    int ActiveDownloads() const { return activeDownloads_; }

  private:
    void CatalogueStep(const std::string& item);
    /// Starts the downloads of the positions of `list` that are not complete, once it is known
    /// whether videos or icons are kept.
    Routine FetchMissing(std::vector<AdsInfor> list);
    /// The file that completes a record: its video, or its icon where videos are off.
    std::string MediaPath(const AdsInfor& adsInfor, bool videos) const;
    /// Shows the icon of `input` on the video screen; false (the icon removed with its record, so
    /// that it is fetched again with the next catalogue) when the cached file does not load.
    bool PrepareIcon();
    /// Removes a cached file that does not play or load, with the record of `inputIndex_` when it
    /// is still this game's (so the next catalogue fetches it again).
    void DropCached(const AdsInfor& broken, const std::string& path);
    std::shared_future<bool> VideoModule();
    void Reveal();
    void OnVideoError(const std::string& message);
    bool duplicate_ = false;
    Ref<CrossAdsView> clickAttachedTo_;
    int activeDownloads_ = 0;
    int inputIndex_ = -1;        ///< catalogue position of `input`
    std::vector<int> refetched_; ///< IDs whose broken video was fetched again in this run
    float delayValue_ = 0;
    std::shared_future<bool> videoModule_;
    std::shared_ptr<Sprite> iconSprite_; ///< the icon of game iconId_, loaded at its first show
    int iconId_ = 0;
};

} // namespace lq
