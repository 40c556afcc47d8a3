/*
 * Passes a fault message from whichever thread posts it to the component that draws it. Posting
 * only fills a mutex-guarded mailbox; the next update takes the message, starts the countdown and
 * publishes a copy of the visible text. Drawing uses the component's own text and needs no lock.
 */
#include "diagnostics/StorageNotice.h"

#include <algorithm>
#include <mutex>

#include "platform/core/Time.h"
#include "platform/render/Screen.h"
#include "platform/ui/GUI.h"

namespace lq {
namespace {
struct Posted {
    std::mutex mutex;
    std::string reason;
    bool fresh = false;
    std::string shown;
};
// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// even the earliest Post finds a ready mutex.
Posted& P() {
    static Posted p;
    return p;
}
} // namespace

void StorageNotice::Post(const std::string& reason) {
    std::lock_guard lock(P().mutex);
    // Posts arriving between two updates overwrite one another, so only the last reason is shown.
    P().reason = reason;
    P().fresh = true;
}

std::string StorageNotice::Shown() {
    std::lock_guard lock(P().mutex);
    return P().shown;
}

void StorageNotice::Update() {
    auto& p = P();
    std::lock_guard lock(p.mutex);
    // A new post replaces the text and restarts the full time, even while an older notice is still
    // up.
    if (p.fresh) {
        p.fresh = false;
        text_ = "Progress cannot be saved: " + p.reason;
        left_ = seconds;
    } else if (left_ > 0) {
        left_ -= Time::deltaTime();
        if (left_ <= 0) text_.clear();
    }
    p.shown = text_;
}

void StorageNotice::OnGUI() {
    if (text_.empty()) return;
    int w = Screen::width(), h = Screen::height();
    // A height of 1920 gives size 42; below 546 the minimum of 12 applies.
    int s = std::max(12, h * 22 / 1000);
    GUIStyle style;
    style.alignment = TextAnchor::UpperCenter;
    style.fontSize = s;
    style.bold = true;
    style.wordWrap = true;
    style.color = Color(1.0f, 0.85f, 0.3f, 1.0f);
    GUI::Label(Rect(float(w) * 0.05f, float(s), float(w) * 0.9f, float(s) * 3), text_, style);
}

} // namespace lq
