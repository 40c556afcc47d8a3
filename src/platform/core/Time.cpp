#include "platform/core/Time.h"

namespace lq {
float Time::deltaTime = 0;
double Time::timeAsDouble = 0;
float Time::fixedDeltaTime = 0.02f;
double Time::realtimeSinceStartup = 0;
int64_t Time::frameCount = 0;
int Time::targetFrameRate = -1;
bool Time::inFixedStep = false;

void Time::Reset() {
    deltaTime = 0;
    timeAsDouble = 0;
    realtimeSinceStartup = 0;
    frameCount = 0;
    targetFrameRate = -1;
    inFixedStep = false;
}
} // namespace lq
