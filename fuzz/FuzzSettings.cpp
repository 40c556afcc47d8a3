// The data folder's settings file and documents from outside (remote configuration, inbox messages)
// through the bounded reader; whatever is accepted must print and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/BoundedJson.h"
#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

namespace {
std::string g_file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lq::Log::SetQuiet(true);
    const char* dir = std::getenv("TMPDIR");
    g_file = std::string(dir ? dir : "/tmp") + "/lq-fuzz-settings-" + std::to_string(getpid()) + ".json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json j;
    std::string why;
    if (lq::ParseBoundedJson(text, j, why)) {
        nlohmann::json back;
        if (!lq::ParseBoundedJson(j.dump(), back, why) || back != j) {
            // NaN never reaches here (JSON has none), so a printed document reads back equal.
            __builtin_trap();
        }
    }
    if (FILE* f = std::fopen(g_file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        lq::Settings::LoadFile(g_file);
        std::remove(g_file.c_str());
    }
    return 0;
}
