#include "platform/render/SortingLayer.h"

namespace lq {
int SortingLayer::GetLayerValueFromName(const std::string&) { return 0; }
std::string SortingLayer::LayerName(int) { return "Default"; }
const std::vector<std::string>& SortingLayer::Names() {
    static std::vector<std::string> n{"Default"};
    return n;
}
} // namespace lq
