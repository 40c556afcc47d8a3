/*
 * Turns a region of the capture camera's picture into a shared PNG. TakeLevelScreenshot starts a
 * coroutine that waits for the end of the frame, renders into the target made in Awake, reads the
 * region back, writes the file and hands it to the share sheet. onShared then gets the outcome.
 */
#include "share/ImageCapturing.h"

#include <cmath>

#include "platform/reflect/Reflect.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/services/Services.h"
#include "platform/services/ShareSheet.h"
#include "platform/storage/AppFolders.h"

namespace lq {

LQ_REFLECT(ImageCapturing) {
    Reflect<ImageCapturing>("ImageCapturing").field("captureCamera", &ImageCapturing::captureCamera);
}

void ImageCapturing::Awake() {
    // Made at the screen size of this moment; the depth argument is accepted and ignored.
    renderTexture = std::make_shared<RenderTexture>(Screen::width(), Screen::height(), 300);
}

void ImageCapturing::TakeLevelScreenshot(Rect rect) {
    StartCoroutine(IEOnImageCaptureRequest(rect));
}

Routine ImageCapturing::IEOnImageCaptureRequest(Rect boundary) {
    co_await EndOfFrame();
    // This exit and the next one end the capture without calling onShared.
    if (boundary.width < 64 || boundary.height < 64) co_return;
    Camera* cam = captureCamera.get();
    if (!cam) co_return;
    cam->targetTexture = renderTexture;
    RenderTexture::active = renderTexture.get();
    cam->Render();
    cachedTexture.reset();
    // Fractions are dropped, so a 300.7 by 200.2 region gives a 300 by 200 texture.
    int w = int(std::floor(boundary.width)), h = int(std::floor(boundary.height));
    cachedTexture = std::make_shared<Texture>(w, h, TextureFormat::RGB24);
    cachedTexture->ReadPixels(boundary, 0, 0);
    cachedTexture->Apply();
    std::string path = AppFolders::JoinPath(AppFolders::CacheDir(), "shared img.png");
    std::vector<uint8_t> png = cachedTexture->EncodeToPNG();
    bool written =
        !png.empty() && AppFolders::WriteFileAtomic(path, std::span<const uint8_t>(png.data(), png.size()));
    cachedTexture.reset();
    bool shared = false;
    std::string savedPath;
    // A failed encode or write skips the share, and onShared then gets false and an empty path.
    if (written) {
        if (ShareSheet* share = Services::Current().share) {
            shared =
                share->Share(path, "Get for free now!", "Velmoran would be proud of you!", "Larken Quest 2");
            if (auto last = share->LastShare(); shared && last) savedPath = last->savedPath;
        }
    }
    RenderTexture::active = nullptr;
    // Left set, the camera would go on drawing off-screen.
    cam->targetTexture = nullptr;
    if (onShared) onShared(shared, savedPath);
}

} // namespace lq
