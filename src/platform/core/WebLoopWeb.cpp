#include "platform/core/WebLoop.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

namespace lq {
namespace {

struct Loop {
    std::function<void(float)> frame;
    double last = 0;
    bool drawn = false;
};
Loop* g_loop = nullptr;

void Step(void*) {
    Loop& l = *g_loop;
    double now = emscripten_get_now();
    float dt = std::clamp(float((now - l.last) / 1000.0), 1.0f / 240.0f, 0.1f);
    l.last = now;
    l.frame(dt);
    // The page reads how long the game's own work took (the benchmark's frame cost).
    double spent = emscripten_get_now() - now;
    EM_ASM(
        {
            Module.lqFrameMs = (Module.lqFrameMs || 0) + $0;
            Module.lqFrameCount = (Module.lqFrameCount || 0) + 1;
        },
        spent);
    if (!l.drawn) {
        l.drawn = true;
        EM_ASM({
            if (Module.lqDrawn) Module.lqDrawn();
        });
    }
}

void PushWindowEvent(Uint8 event) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = event;
    SDL_Window* w = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus();
    ev.window.windowID = w ? SDL_GetWindowID(w) : 1;
    SDL_PushEvent(&ev);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!g_loop) return EM_FALSE;
    if (e->hidden) {
        Mix_Pause(-1);
        Mix_PauseMusic();
        // The finger or mouse that was down will not come back up here: let go, as on focus loss.
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        Step(nullptr); // one more frame takes the news in before the loop stops
        emscripten_pause_main_loop();
    } else {
        g_loop->last = emscripten_get_now(); // no jump over the hidden time
        Mix_Resume(-1);
        Mix_ResumeMusic();
        // A page shown again with the focus plays on: the window's own focus event does not come
        // every time (a phone back from another app), and hiding it said the focus was lost.
        if (EM_ASM_INT({ return document.hasFocus() ? 1 : 0; }))
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

} // namespace

void RunWebLoop(std::function<void(float)> frame) {
    g_loop = new Loop{std::move(frame)};
    g_loop->last = emscripten_get_now();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_main_loop_arg(Step, nullptr, 0, EM_FALSE);
}

void WebLog(const char* line) {
    MAIN_THREAD_EM_ASM(
        {
            var text = UTF8ToString($0);
            if (Module.lqLog)
                Module.lqLog(text);
            else
                console.log(text);
        },
        line);
}

} // namespace lq
