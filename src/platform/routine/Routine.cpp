#include "platform/routine/Routine.h"

#include "platform/core/Time.h"

namespace lq {

// Float noise in summed frame times must not push a wait one frame late.
static constexpr double kTimeEpsilon = 1e-5;

void WaitSeconds::await_suspend(Routine::Handle h) const {
    h.promise().wait = Routine::Wait::Seconds;
    h.promise().resumeAt = Time::timeAsDouble() + double(seconds);
}

bool Routine::await_suspend(Handle parent) {
    Handle child = release();
    parent.promise().child = child;
    if (!Begin(child)) {
        // The awaited routine finished without waiting: carry on at once.
        parent.promise().child = {};
        child.destroy();
        return false;
    }
    parent.promise().wait = Wait::None;
    return true;
}

bool Routine::Begin(Handle h) {
    h.resume();
    return !h.done();
}

bool Routine::Step(Handle h, double now, bool endOfFrame) {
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
