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

    void Awake() override;
    void Start() override;

    void Win(Callback callback);
    void Lose(Callback callback);
    void Hint(bool data);
    void OnSkipLevel();
    void ShowPose2();
    void Chay(bool model);
    Routine chaychay(Ref<SkeletonAnimation> nv, float time, bool model);

    LevelSound* levelSoundComponent() const;
    bool isCaptureLevelCopy() const { return isCaptureLevel; }

private:
    Ref<LevelSound> levelSound;
    bool isCaptureLevel = false;
};

} // namespace lq
