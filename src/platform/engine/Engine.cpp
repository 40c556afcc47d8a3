/*
 * Drives one frame from clock to input reset, and separately sleeps out what is left of a frame's
 * time slot. Events and the script hook fill the shared input state before the scene steps, and
 * the one-frame flags are cleared only after that step.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <thread>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/services/Services.h"

namespace lq {

void Engine::Tick(float dt) {
    realtime_ = headlessClock
                    ? realtime_ + dt
                    : std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (scene_) scene_->clock().realtime = realtime_;
    // Input::NewFrame is skipped here, so a press pumped while paused keeps its flag until the
    // first unpaused frame has stepped the scene.
    if (paused) {
        if (window_) window_->PumpEvents();
        ++frames_;
        return;
    }
    Services::Frame(dt);
    if (window_) window_->PumpEvents();
    if (feedInput) feedInput();
    bool draw = drawEveryFrame || drawRequested_;
    // Cleared before the step, so a RequestDraw made during the step counts for the next frame.
    drawRequested_ = false;
    if (scene_) scene_->Step(dt, draw);
    drewLastFrame_ = draw && scene_;
    Input::NewFrame();
    ++frames_;
}

void Engine::Ticks(int n, float dt) {
    for (int i = 0; i < n; ++i)
        Tick(dt);
}

FramePacer::FramePacer() : last_(Clock::now()), frameStart_(last_) {}

float FramePacer::BeginFrame() {
    frameStart_ = Clock::now();
    float dt = std::chrono::duration<float>(frameStart_ - last_).count();
    last_ = frameStart_;
    return std::clamp(dt, 1.0f / 240.0f, 0.1f);
}

void FramePacer::WaitForNextFrame() const {
    int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
    // At 60 fps the slot is 16666 microseconds, so the sleep ends 16166 after the frame began.
    auto frameEnd = frameStart_ + std::chrono::microseconds(1000000 / fps);
    // Wake a little early: the scheduler's slack would otherwise make the frame late.
    std::this_thread::sleep_until(frameEnd - std::chrono::microseconds(500));
}

} // namespace lq
