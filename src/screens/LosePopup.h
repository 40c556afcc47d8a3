#pragma once
#include "screens/ResultPopup.h"

namespace lq {

/// Shown half a second after a loss: replay / home / rewarded skip.
class LosePopup : public ResultPopup {
  public:
    LosePopup()
        : ResultPopup({"Try harder next time", "Don't give up", "You're almost got it",
                       "Go on, you can do it!", "Do it again!", "Just a little harder"},
                      false) {}

    Ref<SkeletonAnimation> oopsSkeleton;

    void OnOpen() override;
    void OnClose() override;
    void OnClickReplayLevel();
    /// Rewarded skip: after the video's reward, progress advances as a win would.
    void OnClickNextLevel();

  protected:
  private:
    void OnSkipGranted();
};

} // namespace lq
