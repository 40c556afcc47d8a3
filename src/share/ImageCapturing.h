#pragma once
#include <functional>
#include <memory>
#include <string>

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
    /// Told how the latest capture went: whether the share sheet took the picture, and where its
    /// copy was saved (empty when it was not).
    std::function<void(bool shared, const std::string& savedPath)> onShared;
    void TakeLevelScreenshot(Rect rect);
};

} // namespace lq
