#include "platform/core/Time.h"

#include "platform/core/Scene.h"

namespace lq {
namespace {
int gTargetFrameRate = -1;

const SceneClock& Clock() {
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
    return gTargetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    gTargetFrameRate = fps;
}

void Time::Reset() {
    gTargetFrameRate = -1;
    if (Scene* s = Scene::Current()) s->clock() = SceneClock{};
}
} // namespace lq
