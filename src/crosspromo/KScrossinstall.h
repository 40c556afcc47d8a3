#pragma once
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/AdsInfor.h"
#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"
#include "platform/tween/Tween.h"
#include "services/ActionQueue.h"

namespace lq {

class CrossAdsView;

/// The cross-promotion manager: takes the catalogue from the remote configuration, downloads each
/// promoted game's video into the data folder (cache{ID}.mp4, written whole or not at all), keeps
/// in the store which positions are complete ("adsInfor" + position, "CROSS_TOTAL"), and places
/// the promotion view into a popup's slot, revealing one cached game at random. Main thread; the
/// catalogue arrives through ExecuteOnMainThread.
class KScrossinstall : public Component {
  public:
    static Ref<KScrossinstall> instance;
    static constexpr const char* CROSS_INFO = "adsInfor";
    static constexpr const char* CROSS_TOTAL = "CROSS_TOTAL";
    /// Below the data folder; {0} is the record's ID.
    static constexpr const char* videoCachePath = "/cache{0}.mp4";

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
    static int CrossAdsTotal();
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
    bool duplicate_ = false;
    Ref<CrossAdsView> clickAttachedTo_;
    int activeDownloads_ = 0;
    float delayValue_ = 0;
};

} // namespace lq
