#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// Base of every object that reacts when the hand grabs it, runs into it or the arm lies across it.
/// HitMe may arrive many times (every frame while the arm lies across the object): subclasses
/// tolerate repeats or guard themselves.
class TrapGame : public Component {
  public:
    /// Marks the level's true target among the objects named "target".
    bool targetTrue = false;
    virtual void HitMe() = 0;

    /// Registers the base's fields (once). A subclass's LQ_REFLECT block calls it before
    /// `.base<TrapGame>()`, because static registrations of different files run in no fixed order.
    static void ReflectBase();
};

} // namespace lq
