#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/UiTypes.h"

namespace lq {

class RectTransform;

/// Base of the layout groups: places the active children that have a RectTransform (in sibling
/// order) inside this object's rect less `padding`. Children's anchors are set to the top-left
/// corner and their positions (and sizes, where the group controls them) are written. The UI pass
/// relays a group out whenever its rect, its settings or its children's sizes or set change;
/// LayoutRebuilder::ForceRebuildLayoutImmediate does it at once.
class LayoutGroup : public Component {
  public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    /// Writes the children's rects now.
    virtual void SetLayout() = 0;
    /// The size (canvas units) the children need with the current settings.
    virtual Vector2 PreferredSize() const = 0;

    std::vector<RectTransform*> LayoutChildren() const;
    /// True when anything the layout depends on changed since the last SetLayout (remembers it).
    bool Changed();
    /// The group's own settings (padding, alignment and those of the kind of group), as numbers.
    void AppendSettings(std::vector<float>& out) const;

  protected:
    virtual void AppendSignature(std::vector<float>& out) const = 0;
    /// Places `child` with its top-left corner at (x, y) below the parent's top-left, size w × h.
    static void Place(RectTransform* child, float x, float y, float w, float h);

  private:
    std::vector<float> signature_;
};

} // namespace lq
