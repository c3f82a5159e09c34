#include "engine/sdl/SdlWindowBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__unix__) && !defined(__ANDROID__)
#include <poll.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace eng {
namespace {

std::string& RendererChoice() {
    static std::string choice = "auto";
    return choice;
}

// The name of the OpenGL implementation behind the current context, or "".
std::string GlRendererString() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!glGetString) return "";
    const unsigned char* s = glGetString(0x1F01);  // GL_RENDERER
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool IsSoftwareRasteriser(const std::string& glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

#if defined(__unix__) && !defined(__ANDROID__)
// Asks a short-lived child process which OpenGL implementation the display
// offers. A software rasteriser brings some 50 MB of compiler and driver into
// the process that loads it; asked this way, the game never loads it unless it
// will really draw with it. "" when the child could not tell.
std::string ProbeGlRendererInChild() {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return "";
    }
    if (child == 0) {
        close(fds[0]);
        std::string name;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (w) {
                if (SDL_GLContext ctx = SDL_GL_CreateContext(w)) {
                    name = GlRendererString();
                    SDL_GL_DeleteContext(ctx);
                }
                SDL_DestroyWindow(w);
            }
        }
        if (!name.empty() && write(fds[1], name.data(), name.size()) < 0) name.clear();
        _exit(0);
    }
    close(fds[1]);
    std::string answer;
    char buf[256];
    // A display that hangs must not hang the game: two seconds at most.
    pollfd p{fds[0], POLLIN, 0};
    for (int waited = 0; waited < 2000;) {
        const int ready = poll(&p, 1, 100);
        if (ready < 0) break;
        if (ready == 0) {
            waited += 100;
            continue;
        }
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, size_t(n));
        if (answer.size() > 1024) break;
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return answer;
}
#endif

}  // namespace

bool SdlWindowBackend::setRendererChoice(const std::string& choice) {
    if (choice != "auto" && choice != "software" && choice != "accelerated") return false;
    RendererChoice() = choice;
    return true;
}

bool SdlWindowBackend::createRenderer() {
    const std::string& choice = RendererChoice();
    const char* driverHint = std::getenv("SDL_RENDER_DRIVER");
    const bool sdlDecides = choice == "auto" && driverHint && *driverHint;
    bool accelerated = choice != "software";
    std::string gl;
#if defined(__unix__) && !defined(__ANDROID__)
    if (choice == "auto" && !sdlDecides) {
        gl = probedGl_;
        if (IsSoftwareRasteriser(gl)) {
            // OpenGL drawn by the CPU: SDL's own software renderer does the
            // same work on the window surface for a fraction of the cost.
            accelerated = false;
            rendererReason_ = "the accelerated renderer is a software rasteriser (" + gl + ")";
        }
    }
#endif
    if (accelerated) {
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (sdl_) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(sdl_, &info);
            rendererName_ = info.name ? info.name : "";
            if (gl.empty() && std::strncmp(rendererName_.c_str(), "opengl", 6) == 0) gl = GlRendererString();
            if (choice == "auto" && !sdlDecides && IsSoftwareRasteriser(gl)) {
                // The probe could not tell, the renderer can.
                SDL_DestroyRenderer(sdl_);
                sdl_ = nullptr;
                rendererReason_ = "the accelerated renderer is a software rasteriser (" + gl + ")";
            } else {
                rendererReason_ = sdlDecides ? "SDL_RENDER_DRIVER asks for it"
                                  : choice == "accelerated" ? "asked for"
                                                            : "accelerated" + (gl.empty() ? "" : " (" + gl + ")");
                return true;
            }
        } else if (choice == "accelerated") {
            return false;
        } else {
            rendererReason_ = "no accelerated renderer";
        }
    } else if (choice == "software") {
        rendererReason_ = "asked for";
    }
    // SDL would show the software renderer's pixels through an OpenGL texture
    // when it can; where OpenGL is itself drawn by the CPU that doubles the
    // work, so the window's own framebuffer is used.
    if (choice == "software" || !sdlDecides) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) return false;
    rendererName_ = "software";
    return true;
}

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::create(const std::string& title, int width, int height,
                                                           std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "window size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable";
        return nullptr;
    }
    std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend());
#if defined(__unix__) && !defined(__ANDROID__)
    // Before this process opens the display: the child must not share its connection.
    if (RendererChoice() == "auto" && !(std::getenv("SDL_RENDER_DRIVER") && *std::getenv("SDL_RENDER_DRIVER")) &&
        !SDL_WasInit(SDL_INIT_VIDEO))
        b->probedGl_ = ProbeGlRendererInChild();
#endif
    // Audio is started by the audio backend on its own; only video here.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    b->ownsVideo_ = true;
    // Mouse and fingers are told apart here; SDL must not fake one from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Filtered sampling, so turned and scaled sprites (falling bubbles, the
    // cannon) keep smooth rims on a player's screen.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    b->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE);
    if (!b->window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    if (!b->createRenderer()) {
        error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(b->sdl_, SDL_BLENDMODE_BLEND);
    b->renderer_.reset(new Renderer(b->sdl_));
    return b;
}

SdlWindowBackend::~SdlWindowBackend() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

Size SdlWindowBackend::getWindowSize() const {
    int w = 0, h = 0;
    if (sdl_ && SDL_GetRendererOutputSize(sdl_, &w, &h) == 0) return Size(float(w), float(h));
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return Size(float(w), float(h));
}

Vec2 SdlWindowBackend::windowToEngine(float x, float y) const {
    // Events come in window points (y down); drawing is in output pixels,
    // which differ on high-density screens.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Size out = getWindowSize();
    const float sx = ww > 0 ? out.width / float(ww) : 1.0f;
    const float sy = wh > 0 ? out.height / float(wh) : 1.0f;
    return Vec2(x * sx, out.height - y * sy);
}

int SdlWindowBackend::touchIdForFinger(long long finger, bool create) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // The smallest free id from 1 up; 0 is the mouse.
    int id = 1;
    for (bool taken = true; taken; ) {
        taken = false;
        for (const auto& f : fingers_)
            if (f.second == id) { taken = true; ++id; break; }
    }
    fingers_[finger] = id;
    return id;
}

bool SdlWindowBackend::takeRedrawRequest() {
    const bool requested = redrawRequested_;
    redrawRequested_ = false;
    return requested;
}

void SdlWindowBackend::goBackground(Director& director) {
    if (background_) return;
    background_ = true;
    director.notifyEnterBackground();
}

void SdlWindowBackend::goForeground(Director& director) {
    if (!background_) return;
    background_ = false;
    redrawRequested_ = true;
    director.notifyEnterForeground();
}

void SdlWindowBackend::pollEvents(Director& director) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e, director);
}

void SdlWindowBackend::handleEvent(const SDL_Event& e, Director& director) {
    TouchDispatcher* touches = director.getTouchDispatcher();
    switch (e.type) {
        case SDL_QUIT:
            director.end();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            lastMouse_ = windowToEngine(float(e.button.x), float(e.button.y));
            touches->touchBegan(0, lastMouse_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            lastMouse_ = windowToEngine(float(e.motion.x), float(e.motion.y));
            touches->touchMoved(0, lastMouse_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            touches->touchEnded(0, windowToEngine(float(e.button.x), float(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are normalised to the window.
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            const Vec2 p = windowToEngine(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
            const long long finger = static_cast<long long>(e.tfinger.fingerId);
            const int id = touchIdForFinger(finger, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) {
                touches->touchBegan(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                touches->touchMoved(id, p);
            } else {
                touches->touchEnded(id, p);
                fingers_.erase(finger);
            }
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                director.getKeypadDispatcher()->dispatchBackClicked();
            else if (e.key.keysym.sym == SDLK_MENU)
                director.getKeypadDispatcher()->dispatchMenuClicked();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            goBackground(director);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            goForeground(director);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    goBackground(director);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // Focus can come back to a minimised window's taskbar
                    // entry; only a visible window is back.
                    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) goForeground(director);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    redrawRequested_ = true;
                    director.onWindowResized(getWindowSize());
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The window system lost what was shown: draw it again.
                    redrawRequested_ = true;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    // A drag that leaves the window would never see its button come up.
                    if (mouseDown_ && !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
                        mouseDown_ = false;
                        touches->touchCancelled(0, lastMouse_);
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

float SdlWindowBackend::beginFrame(double animationInterval) {
    const double freq = double(SDL_GetPerformanceFrequency());
    unsigned long long now = SDL_GetPerformanceCounter();
    if (lastCounter_ == 0) {
        lastCounter_ = now;
        return float(animationInterval);
    }
    double elapsed = double(now - lastCounter_) / freq;
    if (background_) {
        // Minimised or hidden: nothing is drawn; wake for events a few times a
        // second instead of every frame.
        if (elapsed < 0.25) SDL_WaitEventTimeout(nullptr, int((0.25 - elapsed) * 1000.0) + 1);
    } else if (elapsed < animationInterval) {
        // Where vsync is real, presenting has already waited for the display;
        // otherwise (or when a frame was left undrawn) sleep to the deadline.
        // No spinning: a late wake of a fraction of a millisecond is fine.
        std::this_thread::sleep_for(std::chrono::duration<double>(animationInterval - elapsed));
    }
    now = SDL_GetPerformanceCounter();
    elapsed = double(now - lastCounter_) / freq;
    lastCounter_ = now;
    return std::min(float(elapsed), kMaxFrameDelta);
}

void SdlWindowBackend::present() { SDL_RenderPresent(sdl_); }

void SdlWindowBackend::presentRects(const std::vector<Rect>& changed) {
    if (!keepsPixelsBetweenFrames() || changed.empty()) {
        if (changed.empty() && keepsPixelsBetweenFrames()) return;  // nothing to send
        present();
        return;
    }
    SDL_RenderFlush(sdl_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    std::vector<SDL_Rect> rects;
    rects.reserve(changed.size());
    for (const Rect& r : changed) {
        const int x0 = std::max(0, int(std::floor(r.getMinX()))), x1 = std::min(w, int(std::ceil(r.getMaxX())));
        const int y0 = std::max(0, h - int(std::ceil(r.getMaxY()))), y1 = std::min(h, h - int(std::floor(r.getMinY())));
        if (x1 > x0 && y1 > y0) rects.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
    if (rects.empty() || SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size())) != 0) present();
}

}  // namespace eng
