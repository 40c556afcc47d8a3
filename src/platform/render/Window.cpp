#include "platform/render/Window.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/storage/AppFolders.h"

namespace lq {

using namespace render_internal;

namespace {
Window* g_current = nullptr;
constexpr float kAspect = 9.0f / 16.0f;
} // namespace

void Window::Register() {
    previous_ = g_current;
    g_current = this;
}

bool Window::ParseRendererChoice(const std::string& text, RendererChoice& out) {
    std::string t;
    for (char c : text)
        t += char(std::tolower(static_cast<unsigned char>(c)));
    if (t == "auto")
        out = RendererChoice::Auto;
    else if (t == "software")
        out = RendererChoice::Software;
    else if (t == "accelerated")
        out = RendererChoice::Accelerated;
    else
        return false;
    return true;
}

bool Window::HasGraphicsDevice(const std::string& devRoot) {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    if (const char* s = std::getenv("LIBGL_ALWAYS_SOFTWARE"); s && *s && std::strcmp(s, "0") != 0)
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(devRoot) / "dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return fs::exists(fs::path(devRoot) / "nvidiactl", ec);
#else
    (void)devRoot;
    return true;
#endif
}

std::unique_ptr<Window> Window::Create(const Options& o, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (error) *error = why;
        Log::Error(why);
        return nullptr;
    };
    std::unique_ptr<Window> w(new Window());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return fail(std::string("cannot start the SDL video system: ") + SDL_GetError());
        w->ownsVideo_ = true;
    }
    int width = o.width, height = o.height;
    SDL_Rect usable;
    if ((o.fitToDisplay || o.shrinkToDisplay) && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        if (o.fitToDisplay) {
            std::tie(width, height) = FitPortrait(usable.w, usable.h);
        } else if (width > usable.w || height > usable.h) {
            const double scale = std::min(double(usable.w) / width, double(usable.h) / height);
            width = std::max(1, int(width * scale));
            height = std::max(1, int(height * scale));
        }
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(1, width), std::max(1, height), flags);
    if (!w->window_) return fail(std::string("cannot open the game window: ") + SDL_GetError());
    w->fullscreen_ = o.fullscreen;
    w->windowedW_ = std::max(1, width);
    w->windowedH_ = std::max(1, height);
    if (!o.iconFile.empty()) w->SetIcon(o.iconFile);
    const bool software =
        o.renderer == RendererChoice::Software ||
        (o.renderer == RendererChoice::Auto && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !HasGraphicsDevice());
    if (software) {
        // Else SDL opens a hidden OpenGL window to decide how a software frame reaches the screen.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        Uint32 rflags =
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, rflags);
    }
    if (!w->renderer_)
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!w->renderer_)
        return fail(std::string("cannot make a renderer for the game window: ") + SDL_GetError());
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
        Log::Info(std::string("renderer: ") + info.name +
                  (software && o.renderer == RendererChoice::Auto
                       ? " (no graphics device; setting render.driver=accelerated uses OpenGL)"
                       : ""));
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    w->Register();
    return w;
}

std::unique_ptr<Window> Window::CreateHeadless(int width, int height, std::string* error) {
    std::unique_ptr<Window> w(new Window());
    w->surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
    if (w->surface_) w->renderer_ = SDL_CreateSoftwareRenderer(w->surface_);
    if (!w->renderer_) {
        std::string why = std::string("cannot make the headless renderer: ") + SDL_GetError();
        if (error) *error = why;
        Log::Error(why);
        if (w->surface_) SDL_FreeSurface(w->surface_);
        w->surface_ = nullptr;
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(w->renderer_, SDL_BLENDMODE_BLEND);
    w->Register();
    return w;
}

std::pair<int, int> Window::FitPortrait(int areaWidth, int areaHeight, float margin) {
    const float h = std::max(16.0f, areaHeight * (1 - margin));
    const float w = std::max(9.0f, areaWidth * (1 - margin));
    if (w / h > kAspect) return {int(std::lround(h * kAspect)), int(std::lround(h))};
    return {int(std::lround(w)), int(std::lround(w / kAspect))};
}

void Window::SetIcon(const std::string& file) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    // SVG is drawn at the size window managers like best; PNG comes as it is.
    SDL_Surface* icon = nullptr;
    if (rw)
        icon = file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0
                   ? IMG_LoadSizedSVG_RW(rw, 128, 128)
                   : IMG_Load_RW(rw, 0);
    if (rw) SDL_RWclose(rw);
    if (!icon) {
        Log::Warning("the window's icon " + file + " cannot be read: " + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

bool Window::fullscreen() const {
    // What the window really is: a window manager may refuse or undo the switch.
    if (window_) return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    return fullscreen_;
}

std::pair<int, int> Window::windowedSize() const {
    return {windowedW_, windowedH_};
}

Window::~Window() {
    if (RenderTexture::active && RenderTexture::active->UsesDevice(renderer_))
        RenderTexture::active = nullptr;
    ReleaseDeviceTextures(renderer_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_current == this) {
        g_current = previous_;
    } else {
        for (Window* w = g_current; w; w = w->previous_)
            if (w->previous_ == this) {
                w->previous_ = previous_;
                break;
            }
    }
}

bool Window::ShowError(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(),
                                    Current() ? Current()->window_ : nullptr) == 0;
}

Window* Window::Current() {
    return g_current;
}

Window* Window::Device() {
    if (g_current) return g_current;
    // Kept for the life of the process (released with it), never current: it only serves
    // render targets and read-back when nothing is open.
    static Window* device = [] {
        auto w = CreateHeadless(540, 960);
        if (!w) return static_cast<Window*>(nullptr);
        g_current = w->previous_;
        w->previous_ = nullptr;
        return w.release();
    }();
    return device;
}

void Window::PumpEvents() {
    if (headless() || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit_ = true;
        if (e.type == SDL_WINDOWEVENT && SDL_GetWindowFromID(e.window.windowID) == window_) {
            switch (e.window.event) {
            case SDL_WINDOWEVENT_RESIZED: {
                // The player's own resizes; the size a full-screen switch passes through (the
                // whole display) is not one.
                SDL_Rect display{};
                int index = SDL_GetWindowDisplayIndex(window_);
                bool whole = index >= 0 && SDL_GetDisplayBounds(index, &display) == 0 &&
                             e.window.data1 == display.w && e.window.data2 == display.h;
                if (!whole &&
                    !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                    windowedW_ = e.window.data1;
                    windowedH_ = e.window.data2;
                }
                break;
            }
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (onStateChange) onStateChange(StateChange::FocusLost);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (onStateChange) onStateChange(StateChange::FocusGained);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (onStateChange) onStateChange(StateChange::Minimized);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (onStateChange) onStateChange(StateChange::Restored);
                break;
            default:
                break;
            }
        }
        // A phone sends its app to the background without a window event.
        if (e.type == SDL_APP_WILLENTERBACKGROUND && onStateChange) onStateChange(StateChange::Minimized);
        if (e.type == SDL_APP_DIDENTERFOREGROUND && onStateChange) onStateChange(StateChange::Restored);
        // Copy: a listener may remove itself.
        auto ls = listeners_;
        for (auto& [id, l] : ls)
            if (l) l(e);
    }
}

int Window::AddEventListener(EventListener l) {
    listeners_.emplace_back(nextListener_, std::move(l));
    return nextListener_++;
}

void Window::RemoveEventListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [id](auto& p) { return p.first == id; }),
        listeners_.end());
}

void Window::SetFullscreen(bool on) {
    if (!window_) {
        fullscreen_ = on;
        return;
    }
    if (on && !fullscreen() && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED))
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
        if (!on) SDL_SetWindowSize(window_, windowedW_, windowedH_); // not every desktop restores it
    } else
        Log::Warning(std::string("cannot switch full screen: ") + SDL_GetError());
}

void Window::SetHeadlessSize(int width, int height) {
    if (!surface_) return;
    width = std::max(1, width);
    height = std::max(1, height);
    if (surface_->w == width && surface_->h == height) return;
    // The software renderer is bound to its surface: make both anew.
    ReleaseDeviceTextures(renderer_);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (renderer_)
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    else
        Log::Error(std::string("cannot resize the headless renderer: ") + SDL_GetError());
}

SDL_Surface* Window::softwareTarget() const {
    if (surface_) return surface_;
    if (!window_ || !renderer_) return nullptr;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
    // The software renderer of a window draws into the window's surface; after a resize it takes
    // the new one only when it next draws, so a surface of another size is not its target yet.
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return s && s->w == w && s->h == h ? s : nullptr;
}

int Window::outputWidth() const {
    if (surface_) return surface_->w;
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Window::outputHeight() const {
    if (surface_) return surface_->h;
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

Rect Window::gameViewport() const {
    float ow = float(outputWidth()), oh = float(outputHeight());
    if (ow <= 0 || oh <= 0) return {};
    float w = ow, h = oh;
    if (ow / oh > kAspect)
        w = std::round(oh * kAspect);
    else
        h = std::round(ow / kAspect);
    w = std::max(1.0f, w);
    h = std::max(1.0f, h);
    return Rect(std::floor((ow - w) / 2), std::floor((oh - h) / 2), w, h);
}

Vector2 Window::WindowToScreen(float wx, float wy) const {
    float sx = 1, sy = 1;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = float(outputWidth()) / ww;
            sy = float(outputHeight()) / wh;
        }
    }
    Rect vp = gameViewport();
    return {wx * sx - vp.x, vp.y + vp.height - wy * sy};
}

void Window::BeginFrame(bool viewportCovered) {
    if (!renderer_) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Rect vp = gameViewport();
    SDL_Rect r{int(vp.x), int(vp.y), int(vp.width), int(vp.height)};
    if (!viewportCovered) {
        SDL_RenderClear(renderer_);
    } else {
        // Clearing the whole output would paint over the viewport just before the camera does.
        const int ow = outputWidth(), oh = outputHeight();
        const SDL_Rect bars[4] = {{0, 0, ow, r.y},
                                  {0, r.y + r.h, ow, oh - r.y - r.h},
                                  {0, r.y, r.x, r.h},
                                  {r.x + r.w, r.y, ow - r.x - r.w, r.h}};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderSetViewport(renderer_, &r);
}

void Window::Present() {
    if (!renderer_) return;
    SDL_RenderPresent(renderer_);
    ++frames_;
}

bool Window::ReadPixels(Rect rect, TextureFormat format, std::vector<uint8_t>& out) {
    if (!renderer_) return false;
    int w = int(rect.width), h = int(rect.height);
    if (w <= 0 || h <= 0) return false;
    // Target size and where the game's screen starts in it.
    RenderTexture* rt = RenderTexture::active;
    // A frame whose drawing was put off is drawn now that someone looks at it.
    if (rt)
        RenderSystem::DrawPendingTarget(*rt);
    else
        RenderSystem::DrawPendingFrame(*this);
    SDL_Texture* target = rt ? rt->DeviceTexture(renderer_) : nullptr;
    if (rt && !target) return false;
    Rect area = rt ? Rect(0, 0, float(rt->width()), float(rt->height())) : gameViewport();
    int x = int(area.x + rect.x);
    int yTop = int(area.y + area.height - rect.y - h);
    if (rect.x < 0 || rect.y < 0 || rect.x + w > area.width + 0.5f || rect.y + h > area.height + 0.5f)
        return false;

    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_);
    SDL_Rect previousViewport;
    SDL_RenderGetViewport(renderer_, &previousViewport);
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetViewport(renderer_, nullptr);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    SDL_Rect r{x, yTop, w, h};
    int rc = SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    SDL_SetRenderTarget(renderer_, previousTarget);
    SDL_RenderSetViewport(renderer_, &previousViewport);
    if (rc != 0) {
        Log::Error(std::string("reading pixels failed: ") + SDL_GetError());
        return false;
    }
    if (format == TextureFormat::RGBA32) {
        out = std::move(rgba);
    } else {
        out.resize(size_t(w) * h * 3);
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
            std::memcpy(&out[i * 3], &rgba[i * 4], 3);
    }
    return true;
}

std::shared_ptr<Texture> Window::Capture() {
    Rect vp = gameViewport();
    RenderTexture* saved = RenderTexture::active;
    RenderTexture::active = nullptr;
    std::vector<uint8_t> px;
    bool ok = ReadPixels(Rect(0, 0, vp.width, vp.height), TextureFormat::RGBA32, px);
    RenderTexture::active = saved;
    if (!ok) return nullptr;
    return Texture::FromRGBA(int(vp.width), int(vp.height), px.data());
}

bool Window::SavePng(const std::string& path) {
    auto t = Capture();
    if (!t) {
        Log::Error("cannot save " + path + ": the screen could not be read");
        return false;
    }
    std::vector<uint8_t> png = t->EncodeToPNG();
    if (png.empty()) return false; // the encoder logged why
    return AppFolders::WriteFileAtomic(path, std::span<const uint8_t>(png));
}

} // namespace lq
