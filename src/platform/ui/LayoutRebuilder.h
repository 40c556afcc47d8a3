#pragma once

namespace lq {

class RectTransform;
class Transform;

/// Runs the layout of a UI subtree: content size fitters (innermost first), then from the top down
/// each rect's placement and each layout group. Skips inactive objects.
class LayoutRebuilder {
  public:
    /// Lays out everything under `rt` now, relaying every group even if nothing changed, so that
    /// positions and sizes read right after are final.
    static void ForceRebuildLayoutImmediate(RectTransform* rt);
    /// The per-frame pass: groups relay only when something they depend on changed.
    static void Rebuild(Transform* root, bool force);
};

} // namespace lq
