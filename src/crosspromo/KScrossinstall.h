#pragma once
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
/// Limits (settings): crosspromo.maxgames catalogue entries used (16), crosspromo.maxbytes per
/// video (64 MiB), crosspromo.timeout seconds per download (120).
class KScrossinstall : public Component {
  public:
    static Ref<KScrossinstall> instance;
    static constexpr const char* CROSS_INFO = "adsInfor";
    static constexpr const char* CROSS_TOTAL = "CROSS_TOTAL";
    /// Below the data folder; {0} is the record's ID.
    static constexpr const char* videoCachePath = "/cache{0}.mp4";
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

    /// Downloads one video (a routine of this component waiting for the request) and records the
    /// position as complete once the file is written.
    Routine DownloadVideo(AdsInfor adsInfor, int index);
    /// Runs `OnDone` after `time` seconds on the tweening clock (a tween of a private value).
    TweenRef Delay(Callback OnDone, float time);

    /// Downloads started and not yet finished.
    int ActiveDownloads() const { return activeDownloads_; }

  private:
    void CatalogueStep(const std::string& item);
    void Reveal();
    void OnVideoError(const std::string& message);
    bool duplicate_ = false;
    Ref<CrossAdsView> clickAttachedTo_;
    int activeDownloads_ = 0;
    int inputIndex_ = -1;        ///< catalogue position of `input`
    std::vector<int> refetched_; ///< IDs whose broken video was fetched again in this run
    float delayValue_ = 0;
};

} // namespace lq
