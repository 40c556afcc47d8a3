#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace lq {

/// For components of which the run keeps one (the bridge, the ads, the service control): the first
/// to wake takes `slot`; a later one (another scene's copy) sets `duplicate` and destroys its own
/// object. True for the one that stays. Main thread.
template <class T> bool TakeFirstInstance(Ref<T>& slot, T* self, bool& duplicate) {
    if (slot && slot.get() != self) {
        duplicate = true;
        Scene::Destroy(self->gameObject());
        return false;
    }
    slot = self;
    return true;
}

} // namespace lq
