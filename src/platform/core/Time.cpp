/*
 * Forwards Time's calls to the current scene's clock, looked up on each call, so readings follow
 * Scene::Step as it switches scenes.
 */
#include "platform/core/Time.h"

#include "platform/core/Scene.h"

namespace lq {
namespace {
const SceneClock& Clock() {
    // Default clock read without a scene; its targetFrameRate is −1.
    static const SceneClock none;
    Scene* s = Scene::Current();
    return s ? s->clock() : none;
}
} // namespace

float Time::deltaTime() {
    return Clock().deltaTime;
}
double Time::timeAsDouble() {
    return Clock().time;
}
double Time::realtimeSinceStartup() {
    return Clock().realtime;
}
int64_t Time::frameCount() {
    return Clock().frameCount;
}
bool Time::inFixedStep() {
    return Clock().inFixedStep;
}
int Time::targetFrameRate() {
    return Clock().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    if (Scene* s = Scene::Current()) s->clock().targetFrameRate = fps;
}
} // namespace lq
