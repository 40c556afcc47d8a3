// Opening things from inside the page: web addresses in a new tab, files of the game (the share
// picture) through the Web Share API where the browser has it, else as a download.
#include "platform/net/DesktopOpen.h"

#include "platform/core/Log.h"

#include <emscripten.h>

namespace lq {

bool HasDesktopSession() {
    return true; // the page itself
}

bool DesktopOpen(const std::string& target) {
    if (target.empty() || target[0] == '-') {
        Log::Error("Desktop open refused an empty or option-like target");
        return false;
    }
    bool web = target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0;
    if (web) {
        // clang-format off
        MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, target.c_str());
        // clang-format on
        return true;
    }
    if (target.find("://") != std::string::npos) {
        Log::Error("Desktop open refused " + target + ": only http and https addresses open in the browser");
        return false;
    }
    // clang-format off
    int ok = MAIN_THREAD_EM_ASM_INT({
        var path = UTF8ToString($0);
        var bytes;
        try { bytes = FS.readFile(path); } catch (e) { return 0; }
        var name = path.split("/").pop();
        var type = name.toLowerCase().endsWith(".png") ? "image/png" : "application/octet-stream";
        var blob = new Blob([bytes], {type: type});
        var file = new File([blob], name, {type: type});
        var download = function() {
            var a = document.createElement("a");
            a.href = URL.createObjectURL(blob);
            a.download = name;
            document.body.appendChild(a);
            a.click();
            setTimeout(function() { URL.revokeObjectURL(a.href); a.remove(); }, 10000);
        };
        if (navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
            navigator.share({files: [file], title: document.title}).catch(function(e) {
                if (!e || e.name !== "AbortError") download();
            });
        } else {
            download();
        }
        return 1;
    }, target.c_str());
    // clang-format on
    if (!ok) Log::Error("Desktop open: cannot read " + target + " to hand it to the browser");
    return ok != 0;
}

} // namespace lq
