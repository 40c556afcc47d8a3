#pragma once
#include <string>
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// Shown half a second after a loss: replay / home / rewarded skip.
class LosePopup : public Component {
  public:
    Ref<CanvasGroup> container;
    Ref<GameObject> levelPlay;
    Ref<GameObject> rootShowLevel;
    Ref<Text> tittleText;
    Ref<Button> buttonNext;
    std::vector<Ref<GameObject>> listButton;
    Ref<SkeletonAnimation> oopsSkeleton;
    std::vector<std::string> tittleRandoms{"Try harder next time",  "Don't give up", "You're almost got it",
                                           "Go on, you can do it!", "Do it again!",  "Just a little harder"};

    void OnOpen();
    void OnClose();
    void OnClickReplayLevel();
    void OnClickHome();
    /// Rewarded skip: after the video's reward, progress advances as a win would.
    void OnClickNextLevel();

  private:
    void OnSkipGranted();
    bool leaving_ = false;
};

} // namespace lq
