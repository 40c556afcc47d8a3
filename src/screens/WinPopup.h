#pragma once
#include "screens/ResultPopup.h"

namespace lq {

/// Shown half a second after a win: records progress, next / replay / home / share.
class WinPopup : public ResultPopup {
  public:
    WinPopup()
        : ResultPopup({"Perfect!", "Whoo-hoo!", "Cheer up!", "Congratulation!", "Excellent!", "Goal!"},
                      true) {}

    Ref<SkeletonAnimation> nextSkeleton;
    std::vector<Ref<GameObject>> fxWin;

    void OnOpen() override;
    void OnClose() override;
    void OnClickNextLevel() { NextLevelUnderFade(); }
    void OnClickReplayLevel();
    void OnClickShareButton();

  protected:
};

} // namespace lq
