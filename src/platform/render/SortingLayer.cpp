/*
 * Maps sorting layer names to numbers and back through one fixed list in which a name's index is
 * its value, so reordering the list changes what draws in front.
 */
#include "platform/render/SortingLayer.h"

#include <set>

#include "platform/core/Log.h"

namespace lq {

const std::vector<std::string>& SortingLayer::Names() {
    static const std::vector<std::string> names{"Default", "Background", "Props",  "Hazards", "Character",
                                                "Arm",     "Hand",       "Target", "Effects", "UI"};
    return names;
}

int SortingLayer::GetLayerValueFromName(const std::string& name) {
    // Renderers ask every frame; the common names sit first.
    const auto& n = Names();
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return int(i);
    static std::set<std::string> reported;
    // An empty name gets 0 silently; for others, insert().second is true only on first sight,
    // which keeps per-frame callers from flooding the log.
    if (!name.empty() && reported.insert(name).second)
        Log::Error("sorting layer \"" + name + "\" is unknown; drawing it on Default");
    return 0;
}

std::string SortingLayer::LayerName(int value) {
    const auto& n = Names();
    // With ten names, 9 gives "UI", while 10 or -1 gives "Default".
    return (value >= 0 && value < int(n.size())) ? n[size_t(value)] : "Default";
}

} // namespace lq
