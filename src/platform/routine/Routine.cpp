#include "platform/routine/Routine.h"

namespace lq {

namespace {
// Float noise in summed frame times must not push a wait one frame late.
constexpr double kTimeEpsilon = 1e-5;
// The game time of the Begin or Step that is running (routines run on the main thread only).
double gNow = 0;
} // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::Wait::Seconds;
    h.promise().resumeAt = gNow + double(seconds);
}

bool Routine::await_suspend(Handle parent) {
    Handle child = release();
    parent.promise().child = child;
    if (!Begin(child, gNow)) {
        // The awaited routine finished without waiting: carry on at once.
        parent.promise().child = {};
        child.destroy();
        return false;
    }
    parent.promise().wait = Wait::None;
    return true;
}

bool Routine::Begin(Handle h, double now) {
    gNow = now;
    h.resume();
    return !h.done();
}

bool Routine::Step(Handle h, double now, bool endOfFrame) {
    gNow = now;
    auto& p = h.promise();
    if (p.child) {
        if (Step(p.child, now, endOfFrame)) return true;
        p.child.destroy();
        p.child = {};
        // The child ended this phase: the parent goes on right away.
        h.resume();
        return !h.done();
    }
    bool ready = false;
    switch (p.wait) {
    case Wait::None:
        ready = !endOfFrame;
        break;
    case Wait::NextFrame:
        ready = !endOfFrame;
        break;
    case Wait::Seconds:
        ready = !endOfFrame && now + kTimeEpsilon >= p.resumeAt;
        break;
    case Wait::EndOfFrame:
        ready = endOfFrame;
        break;
    case Wait::Until:
        ready = !endOfFrame && p.until && p.until();
        break;
    }
    if (!ready) return true;
    p.wait = Wait::None;
    p.until = nullptr;
    h.resume();
    return !h.done();
}

} // namespace lq
