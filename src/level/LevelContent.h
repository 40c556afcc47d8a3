#pragma once
#include <vector>

#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

class handHint;
class LevelSound;

/// Root component of every level template: the level's endings, hint, capture pose and play flags.
/// Every ending step and timed routine runs on the main thread; the routines die with the level.
class LevelContent : public Component {
  public:
    bool BlockLv = false;
    std::vector<Ref<GameObject>> ObjectDelete;
    std::vector<Ref<GameObject>> offWin;
    std::vector<Ref<GameObject>> offClose;
    std::vector<Ref<GameObject>> ObjectShowWin;
    std::vector<Ref<GameObject>> ObjectShowClose;
    std::vector<Ref<SpriteRenderer>> ShowWin;
    std::vector<Ref<SpriteRenderer>> ShowOver;
    std::vector<Ref<SpriteRenderer>> off;
    std::vector<Ref<SkeletonAnimation>> skeShowWin;
    std::vector<Ref<SkeletonAnimation>> skeShowOver;
    std::vector<Ref<SkeletonAnimation>> skeOffWin;
    std::vector<Ref<SkeletonAnimation>> skeOffClose;
    Ref<handHint> ObjHint;
    Ref<GameObject> Tutorial;
    Ref<GameObject> stt;
    Ref<SpriteRenderer> endingWin;
    std::vector<Ref<GameObject>> ShowPosClose2;
    std::vector<Ref<GameObject>> OffPosClose2;
    std::vector<Ref<GameObject>> ShowPosClose3;
    std::vector<Ref<GameObject>> OffPosClose3;
    std::vector<Ref<GameObject>> objectShowSkip;
    std::vector<Ref<GameObject>> objectOffSkip;
    bool modelClose = false;
    bool modelClose2 = false;
    bool isWin = false;
    /// The lose poses that name what caught the hero (a bite, a zap, a cage…), each hidden until
    /// a loss shows it. A trap's CatchPose picks one by name; the lose variant's own pose stays
    /// when the trap names none.
    std::vector<Ref<GameObject>> catchPoses;
    /// The trap that first caught the hero this play (set at run time), or null.
    Ref<GameObject> caughtBy;

    void Awake() override;
    void Start() override;

    /// Win ending; `callback` (may be empty) runs 1 s later unless the level is destroyed first.
    void Win(Callback callback);
    /// Lose ending (variant chosen by modelClose, then modelClose2); `callback` 1 s later.
    void Lose(Callback callback);
    /// Shows the tutorial object (always) and shows or hides the hint hand.
    void Hint(bool data);
    void OnSkipLevel();
    /// Poses this instance (the capture copy) as won, at once; call before it starts.
    void ShowPose2();
    void Chay(bool model);
    /// Notes `trap` as what caught the hero, if play still runs and nothing was noted before.
    void NoteCaughtBy(GameObject* trap);
    /// Fades one skeleton in (model true) or out over `time` seconds, one step per frame.
    Routine chaychay(Ref<SkeletonAnimation> nv, float time, bool model);

    /// The level's LevelSound found at creation (null: the level is silent).
    LevelSound* levelSoundComponent() const;
    bool isCaptureLevelCopy() const { return isCaptureLevel; }

  private:
    /// After the lose variant: the pose of what caught the hero in place of the others, if any.
    void ShowCatchPose();
    Ref<LevelSound> levelSound;
    bool isCaptureLevel = false;
};

} // namespace lq
