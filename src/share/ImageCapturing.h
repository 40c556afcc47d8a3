#pragma once
#include <memory>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// Renders the capture camera into an off-screen target, saves a PNG and opens the share sheet.
class ImageCapturing : public Component {
  public:
    std::shared_ptr<Texture> cachedTexture;
    std::shared_ptr<RenderTexture> renderTexture;
    Ref<Camera> captureCamera;

    void Awake() override;
    Routine IEOnImageCaptureRequest(Rect boundary);
    void TakeLevelScreenshot(Rect rect);
};

} // namespace lq
