#pragma once
#include "platform/Forward.h"

namespace lq {

/// Jumps of a scroll view.
class ScrollRectExtension {
  public:
    /// Sets the scroll position at once so that `target`'s centre sits on the viewport's centre
    /// (clamped to the content's ends unless movement is unrestricted).
    static void CenterOnItem(ScrollRect* scrollView, RectTransform* target);
};

} // namespace lq
