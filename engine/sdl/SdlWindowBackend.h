#pragma once
// The desktop (and later Android) backend: an SDL window with an SDL
// renderer. Mouse and finger input become touches (the mouse is touch 0);
// Escape and the Android back key are the back key; minimising or losing the
// window is "entering the background", getting it back is "coming back".
//
// The game is always laid out for the design size given at creation. At any
// other window (or high-density drawable) size the frame is drawn into a
// design-size target and shown scaled to fit, centred between black bars;
// pointer input goes back through the same transform. F11 and Alt+Enter
// switch full screen. Keys and game-pad buttons go to eng::KeyRouter.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;
union SDL_Event;

namespace eng {

class SdlWindowBackend : public Backend {
public:
    // Opens a resizable window titled `title` for a game laid out at width x
    // height; the window opens at windowWidth x windowHeight when given (else
    // the design size; kFitDesktop: the design size, or smaller in its shape
    // when the desktop is smaller), in desktop full screen when `fullscreen`.
    // Null with `error` set when SDL's video or the window cannot be started.
    static constexpr int kFitDesktop = -1;
    static std::unique_ptr<SdlWindowBackend> create(const std::string& title, int width, int height,
                                                    std::string& error, int windowWidth = 0,
                                                    int windowHeight = 0, bool fullscreen = false);
    ~SdlWindowBackend() override;

    Renderer* getRenderer() const override { return renderer_.get(); }
    Size getWindowSize() const override;
    void pollEvents(Director& director) override;
    float beginFrame(double animationInterval) override;
    void present() override;
    // SDL's software renderer drawing into the window surface sends only the
    // parts that changed to the display.
    void presentRects(const std::vector<Rect>& changed) override;
    bool isHeadless() const override { return false; }
    bool skipsUnchangedFrames() const override { return true; }
    bool takeRedrawRequest() override;
    // SDL's software renderer draws into the window surface, which keeps its pixels.
    // So does the design-size target a scaled window is drawn into.
    bool keepsPixelsBetweenFrames() const override { return frameTarget_ || rendererName_ == "software"; }
    bool isOutputVisible() const override { return !minimised_; }

    // Where the design-size picture sits in the drawable (pixels, y down).
    struct Viewport { int x = 0, y = 0, w = 0, h = 0; };
    const Viewport& getViewport() const { return viewport_; }
    // True while frames go through the scaled design-size target.
    bool isScaled() const { return frameTarget_ != nullptr; }
    // Full screen on the desktop's own resolution, or back to the window.
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    // The last size of the window when it was neither full screen nor
    // maximised (what to open at next time), in window points.
    void getWindowedSize(int& width, int& height) const;
    // Writes what the window shows, bars included, at the drawable's size.
    bool saveWindowScreenshot(const std::string& path);
    // Told when the window size or full-screen choice changed (to remember it).
    void setWindowStateHandler(std::function<void()> handler) { onWindowState_ = std::move(handler); }
    // Game pads open now (hot-plugged ones included).
    size_t getControllerCount() const { return controllers_.size(); }
    // Design coordinates (y up) of a window point (SDL's, y down).
    Vec2 windowToEngine(float x, float y) const;

    // Which SDL renderer draws the window: "auto" (the default) takes the
    // accelerated one unless it is a software rasteriser, whose full-window
    // redraws cost more than SDL's own software renderer; "software" and
    // "accelerated" force one. SDL's SDL_RENDER_DRIVER, when set, wins over "auto".
    static bool setRendererChoice(const std::string& choice);
    // The SDL name of the renderer in use ("software", "opengl", ...) and why it was chosen.
    const std::string& getRendererName() const { return rendererName_; }
    const std::string& getRendererReason() const { return rendererReason_; }

    SDL_Window* getSdlWindow() const { return window_; }
    // Frames longer than this (a stall, a breakpoint, a dragged window) count
    // as this long, so physics and timers do not jump.
    static constexpr float kMaxFrameDelta = 0.1f;

private:
    SdlWindowBackend() = default;
    void handleEvent(const SDL_Event& e, Director& director);
    void handleKey(const SDL_Event& e, Director& director);
    void handleController(const SDL_Event& e, Director& director);
    // Picks direct or scaled drawing for the current drawable size.
    void updateLayout();
    void rememberWindowedSize();
    void composite();
    int touchIdForFinger(long long finger, bool create);
    void goBackground(Director& director);
    void goForeground(Director& director);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool ownsVideo_ = false;
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    bool background_ = false;
    std::map<long long, int> fingers_;  // SDL finger id → touch id (1, 2, ...)
    unsigned long long lastCounter_ = 0;
    bool redrawRequested_ = true;
    std::string rendererName_, rendererReason_;
    std::string probedGl_;  // the display's OpenGL implementation, asked before opening it
    bool createRenderer();
    int designW_ = 640, designH_ = 960;
    SDL_Texture* frameTarget_ = nullptr;
    Viewport viewport_;
    bool minimised_ = false;
    bool fullscreen_ = false;
    int windowedW_ = 0, windowedH_ = 0;
    std::function<void()> onWindowState_;
    std::map<int, _SDL_GameController*> controllers_;  // by joystick instance id
    float aimAxis_ = 0;
};

}  // namespace eng
