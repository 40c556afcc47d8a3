#pragma once
#include "platform/core/Component.h"

namespace lq {

/// Clips drawing and presses of everything below its object to its rectangle (a scroll view's
/// viewport). Works on axis-aligned rectangles; a turned mask clips to its screen bounding box.
class RectMask2D : public Component {};

} // namespace lq
