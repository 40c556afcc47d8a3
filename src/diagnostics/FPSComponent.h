#pragma once
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// Samples the frame count every `frequency` seconds and publishes 70 / rate (integer division).
class FPSComponent : public Component {
  public:
    float frequency = 0.5f;
    int FramesPerSec() const { return framesPerSec_; }

    void Start() override;
    Routine FPS();

    /// Rounds halves to even, as the sampler does.
    static int RoundHalfEven(double v);

  private:
    int framesPerSec_ = 0;
};

/// Caps the app at 60 frames per second and draws a (transparent) frame-time label top left.
class FPSDisplay : public Component {
  public:
    float deltaTime = 0;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    /// The label text for a smoothed frame time.
    static std::string LabelText(float deltaTime);
};

} // namespace lq
