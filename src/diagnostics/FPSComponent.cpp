/*
 * Two independent frame-time meters. One is a coroutine that compares the frame counter with real
 * time over an interval and stores a figure derived from the rate. The other smooths the frame
 * time on each update and formats it when the GUI is drawn. Both keep their object alive across
 * scene loads.
 */
#include "diagnostics/FPSComponent.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Screen.h"
#include "platform/ui/GUI.h"

namespace lq {

LQ_REFLECT(FPSComponent) {
    Reflect<FPSComponent>("FPSComponent").field("frequency", &FPSComponent::frequency);
    Reflect<FPSDisplay>("FPSDisplay");
}

int FPSComponent::RoundHalfEven(double v) {
    // nearbyint follows the current rounding mode, which by default sends halves to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

void FPSComponent::Start() {
    GameObject::DontDestroyOnLoad(gameObject());
    StartCoroutine(FPS());
}

Routine FPSComponent::FPS() {
    for (;;) {
        int64_t lastFrames = Time::frameCount();
        double lastTime = Time::realtimeSinceStartup();
        co_await WaitSeconds(frequency);
        double elapsed = Time::realtimeSinceStartup() - lastTime;
        // With no measurable time passed there is no rate to compute; the next pass takes new
        // starting values and waits again.
        if (elapsed <= 0) continue;
        int rate = RoundHalfEven(double(Time::frameCount() - lastFrames) / elapsed);
        // 30 frames in 0.5 s make a rate of 60, and 70 / 60 stores 1. A rate of 0 would divide by
        // zero, so the previous figure stays.
        if (rate != 0) framesPerSec_ = 70 / rate;
    }
}

void FPSDisplay::Start() {
    Time::SetTargetFrameRate(60);
    GameObject::DontDestroyOnLoad(gameObject());
}

void FPSDisplay::Update() {
    // Moves a tenth of the way to the newest frame time, so one slow frame barely shifts the
    // label. Starting from 0, it takes a few dozen frames to settle.
    deltaTime += (Time::deltaTime() - deltaTime) * 0.1f;
}

std::string FPSDisplay::LabelText(float dt) {
    char buf[64];
    // 0.0167 gives "16.7 ms (60 fps)"; a zero time prints 0 fps instead of dividing by it.
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", dt * 1000.0f, dt > 0 ? 1.0f / dt : 0.0f);
    return buf;
}

void FPSDisplay::OnGUI() {
    int w = Screen::width(), h = Screen::height();
    int s = h * 2 / 100;
    GUIStyle style;
    style.alignment = TextAnchor::UpperLeft;
    style.fontSize = s;
    style.color = Color(0, 0, 0, 0);
    GUI::Label(Rect(0, 0, float(w), float(s)), LabelText(deltaTime), style);
}

} // namespace lq
