#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace lq {

/// The game's window and its SDL renderer. The game always sees a 9:16 viewport (the largest one
/// that fits, centred; black bars fill the rest). A headless window is a software renderer on a
/// memory surface: no display, no SDL video driver needed. One window at a time is current; drawing,
/// Screen and render targets use it. Main thread only.
class Window {
  public:
    /// Which SDL renderer a window draws with. Auto takes the GPU's (OpenGL) when the machine has
    /// a graphics device and SDL's software renderer when it has none: there, OpenGL would be a
    /// rasteriser on the CPU that costs several times as much per frame and loads a compiler at
    /// start. SDL_RENDER_DRIVER in the environment decides instead of Auto.
    enum class RendererChoice { Auto, Software, Accelerated };
    /// "auto", "software" or "accelerated" (any case); false for anything else.
    static bool ParseRendererChoice(const std::string& text, RendererChoice& out);
    /// Whether this machine has a device a GPU driver could draw with (Linux: a DRM node under
    /// `devRoot`/dri or an NVIDIA device node; elsewhere always). LIBGL_ALWAYS_SOFTWARE says no.
    static bool HasGraphicsDevice(const std::string& devRoot = "/dev");

    struct Options {
        int width = 540;
        int height = 960;
        std::string title = "Larken Quest";
        bool fullscreen = false;
        bool resizable = true;
        bool vsync = true;
        RendererChoice renderer = RendererChoice::Auto;
        /// Ignore width/height: the largest 9:16 window that fits the display's usable area (the
        /// screen less panels and docks), with room for the window's frame.
        bool fitToDisplay = false;
        /// A width/height larger than the display's usable area is scaled down to fit it, keeping
        /// its shape (a size kept from a larger screen).
        bool shrinkToDisplay = false;
        /// Picture file (SVG or PNG) shown as the window's icon; empty: none.
        std::string iconFile;
    };
    /// The largest 9:16 size (width, height) that fits inside `area` with `margin` (0..1) left free.
    static std::pair<int, int> FitPortrait(int areaWidth, int areaHeight, float margin = 0.08f);

    /// Opens a real window (see RendererChoice; software when the GPU's renderer fails). Null with
    /// `error` set when SDL cannot open one.
    static std::unique_ptr<Window> Create(const Options& options, std::string* error = nullptr);
    static std::unique_ptr<Window> Create() { return Create(Options{}); }
    /// A software renderer drawing into a width × height memory surface; no window.
    static std::unique_ptr<Window> CreateHeadless(int width = 540, int height = 960,
                                                  std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    /// A message box for a fault that stops the program before or without a window; false (and
    /// nothing shown) when there is no display to show it on.
    static bool ShowError(const std::string& title, const std::string& text);
    Window& operator=(const Window&) = delete;

    /// The window drawing goes to (the most recently created one still open), or null.
    static Window* Current();
    /// The current window, or a hidden 540 × 960 headless device made on first use (render targets
    /// and pixel read-back work in tests without opening anything). Null only if SDL fails.
    static Window* Device();

    bool headless() const { return surface_ != nullptr; }
    /// Whether Present waits for the display's refresh.
    bool vsync() const { return vsync_; }

    /// Polls SDL events: handles quit and resizes and hands every event to the listeners (input).
    void PumpEvents();
    using EventListener = std::function<void(const SDL_Event&)>;
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);
    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    /// What happened to the window as a whole (the game pauses and resumes on these).
    enum class StateChange { FocusLost, FocusGained, Minimized, Restored };
    /// Called from PumpEvents for each change.
    std::function<void(StateChange)> onStateChange;

    /// Full screen on the desktop's own resolution, or back to the window. A headless window only
    /// records the mode.
    void SetFullscreen(bool on);
    bool fullscreen() const;
    /// The window's size when not full screen (window units), to open the same size next time.
    std::pair<int, int> windowedSize() const;
    /// Resizes a headless surface (a real window follows the user or the desktop).
    void SetHeadlessSize(int width, int height);

    /// Size of the whole drawable output in pixels.
    int outputWidth() const;
    int outputHeight() const;
    /// The letterboxed 9:16 game viewport in output pixels (origin top-left).
    Rect gameViewport() const;
    int gameWidth() const { return int(gameViewport().width); }
    int gameHeight() const { return int(gameViewport().height); }
    /// Window coordinates (mouse events, origin top-left) → game screen pixels (origin bottom-left).
    Vector2 WindowToScreen(float windowX, float windowY) const;

    /// Starts a frame: clears the output to black and selects the game viewport. With
    /// `viewportCovered` (a camera clears all of it) only the bars beside the viewport are cleared.
    void BeginFrame(bool viewportCovered = false);
    /// Shows the frame (with vsync a real window waits for the display; pacing is FramePacer's).
    void Present();
    /// Reads `rect` (game screen pixels, origin bottom-left) of the current target — the render
    /// texture that is active, else the back buffer's game viewport — into `out` (rows top to
    /// bottom, in `format`). A frame whose drawing was put off is drawn first (RenderSystem). False when the
    /// rect lies outside or reading fails.
    bool ReadPixels(Rect rect, TextureFormat format, std::vector<uint8_t>& out);
    /// Writes the game viewport of the back buffer as a PNG file. False with an error logged.
    bool SavePng(const std::string& path);
    /// The game viewport of the back buffer as a texture (tests).
    std::shared_ptr<Texture> Capture();

    SDL_Renderer* sdlRenderer() const { return renderer_; }
    SDL_Window* sdlWindow() const { return window_; }
    /// The surface the software renderer draws the screen into (headless, or a window without a
    /// GPU renderer); null otherwise. Render module internals.
    SDL_Surface* softwareTarget() const;
    uint64_t frameCount() const { return frames_; }

  private:
    Window() = default;
    void Register();
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool quit_ = false;
    bool fullscreen_ = false;
    bool ownsVideo_ = false;
    int windowedW_ = 0, windowedH_ = 0;
    void SetIcon(const std::string& file);
    bool vsync_ = false;
    uint64_t frames_ = 0;
    std::vector<std::pair<int, EventListener>> listeners_;
    int nextListener_ = 1;
    Window* previous_ = nullptr;
};

} // namespace lq
