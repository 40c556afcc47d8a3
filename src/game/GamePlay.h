#pragma once
#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The in-level panel: level title, back, hint and skip.
class GamePlay : public Component {
  public:
    Ref<Text> levelName;
    Ref<Button> btnBack;
    Ref<Button> btnSkip;
    Ref<Button> btnHint;

    void OnOpen();
    void OnClose();
    void OnClickSelectLevel();
    void OnClickSkipLevel();
    void OnClickWatchHintVideo();
};

} // namespace lq
