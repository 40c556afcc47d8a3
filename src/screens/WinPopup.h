#pragma once
#include <string>
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// Shown half a second after a win: records progress, next / replay / home / share.
class WinPopup : public Component {
  public:
    Ref<CanvasGroup> container;
    Ref<GameObject> levelPlay;
    Ref<GameObject> rootShowLevel;
    Ref<Text> tittleText;
    Ref<Button> buttonNext;
    std::vector<Ref<GameObject>> listButton;
    Ref<SkeletonAnimation> nextSkeleton;
    std::vector<Ref<GameObject>> fxWin;
    std::vector<std::string> tittleRandoms{"Perfect!",        "Whoo-hoo!",  "Cheer up!",
                                           "Congratulation!", "Excellent!", "Goal!"};

    void OnOpen();
    void OnClose();
    void OnClickNextLevel();
    void OnClickReplayLevel();
    void OnClickHome();
    void OnClickShareButton();
};

} // namespace lq
