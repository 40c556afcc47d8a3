#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// Base of every object that reacts when the hand grabs it, runs into it or the arm lies across it.
class TrapGame : public Component {
public:
    bool targetTrue = false;
    virtual void HitMe() = 0;
};

} // namespace lq
