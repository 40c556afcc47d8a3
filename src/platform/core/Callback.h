#pragma once
#include <functional>

namespace lq {
/// The game's parameterless callback: may be empty; invoking it runs its target.
using Callback = std::function<void()>;

inline void Invoke(const Callback& cb) {
    if (cb) cb();
}
} // namespace lq
