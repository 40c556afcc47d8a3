#pragma once
#include <string>
#include <vector>

namespace lq {

/// The named sorting layers, back to front: Default (0), Background, Props, Hazards, Character,
/// Arm, Hand, Target, Effects, UI. Unknown names sort as Default (logged once per name).
class SortingLayer {
  public:
    /// Value used for sorting (higher draws later, in front).
    static int GetLayerValueFromName(const std::string& name);
    static std::string LayerName(int value);
    static const std::vector<std::string>& Names();
};

} // namespace lq
