// Stored and downloaded promotion records: one stored entry (JSON) and the catalogue text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crosspromo/AdsInfor.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lq::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto entry = lq::AdsInfor::FromJson(text, &error)) {
        // What is stored must read back as itself.
        auto again = lq::AdsInfor::FromJson(entry->ToJson(), &error);
        if (!again || again->ID != entry->ID || again->GameUrl != entry->GameUrl ||
            again->videoUrl != entry->videoUrl || again->NameGame != entry->NameGame)
            __builtin_trap();
    }
    lq::AdsInfor::ParseCatalogue(text);
    return 0;
}
