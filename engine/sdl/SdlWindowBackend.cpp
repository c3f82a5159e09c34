#include "engine/sdl/SdlWindowBackend.h"

#include <SDL.h>
#include <SDL_image.h>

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
#include "engine/KeyInput.h"
#include "engine/Log.h"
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

// The window's drawable size in pixels. SDL's software renderer answers with
// the bound target's size instead, so the target is unbound to ask.
static void DrawableSize(SDL_Renderer* sdl, int& w, int& h) {
    w = h = 0;
    SDL_Texture* bound = SDL_GetRenderTarget(sdl);
    if (bound) SDL_SetRenderTarget(sdl, nullptr);
    SDL_GetRendererOutputSize(sdl, &w, &h);
    if (bound) SDL_SetRenderTarget(sdl, bound);
}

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
                                                           std::string& error, int windowWidth, int windowHeight,
                                                           bool fullscreen) {
    if (width <= 0 || height <= 0) {
        error = "window size " + std::to_string(width) + "x" + std::to_string(height) + " is not usable";
        return nullptr;
    }
    std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend());
    b->designW_ = width;
    b->designH_ = height;
    const bool fitDesktop = windowWidth == kFitDesktop || windowHeight == kFitDesktop;
    // A remembered size that no longer fits (another monitor) opens at the design size.
    if (windowWidth < 160 || windowHeight < 160 || windowWidth > 16384 || windowHeight > 16384) {
        windowWidth = width;
        windowHeight = height;
    }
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
    // Pads are a bonus: a machine without joystick support still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log("game pads unavailable: %s", SDL_GetError());
    // Mouse and fingers are told apart here; SDL must not fake one from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Filtered sampling, so turned and scaled sprites (falling bubbles, the
    // cannon) keep smooth rims on a player's screen.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The design size is taller than many laptop screens: a first start opens
    // the window as large as fits the desktop, in the design's shape.
    SDL_Rect usable{};
    if (fitDesktop && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        usable.w > 0 && usable.h > 0 && (usable.w < width || usable.h < height)) {
        const double fit = std::min(double(usable.w) / width, double(usable.h) * 0.92 / height);
        windowWidth = std::max(160, int(width * fit));
        windowHeight = std::max(240, int(height * fit));
    }
    b->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                                  windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
    b->windowedW_ = windowWidth;
    b->windowedH_ = windowHeight;
    SDL_SetWindowMinimumSize(b->window_, 160, 240);
    if (fullscreen) b->setFullscreen(true);
    b->updateLayout();
    return b;
}

void SdlWindowBackend::updateLayout() {
    int ow = 0, oh = 0;
    DrawableSize(sdl_, ow, oh);
    if (ow <= 0 || oh <= 0) return;
    if (ow == designW_ && oh == designH_) {
        // The design size itself: drawn straight into the window, as sharp and
        // cheap as it gets.
        renderer_->setFrameTarget(nullptr);
        if (frameTarget_) SDL_DestroyTexture(frameTarget_);
        frameTarget_ = nullptr;
        viewport_ = Viewport{0, 0, ow, oh};
        return;
    }
    if (!frameTarget_) {
        // Drawing at the design size and scaling the finished picture once
        // keeps every draw pixel-exact, so a frame drawn only where it changed
        // equals one drawn in full at any window size.
        frameTarget_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, designW_, designH_);
        if (!frameTarget_) {
            Log("window: cannot make the %dx%d frame target (%s); drawing unscaled", designW_, designH_,
                SDL_GetError());
            viewport_ = Viewport{0, 0, designW_, designH_};
            return;
        }
        SDL_SetTextureBlendMode(frameTarget_, SDL_BLENDMODE_NONE);
        renderer_->setFrameTarget(frameTarget_);
    }
    // The largest design-shaped rectangle that fits, centred; whole pixels so
    // that input maps exactly onto what is shown.
    const double scale = std::min(double(ow) / designW_, double(oh) / designH_);
    const int vw = std::max(1, int(designW_ * scale + 0.5)), vh = std::max(1, int(designH_ * scale + 0.5));
    viewport_ = Viewport{(ow - vw) / 2, (oh - vh) / 2, vw, vh};
}

void SdlWindowBackend::composite() {
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    const SDL_Rect dst{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    SDL_RenderCopy(sdl_, frameTarget_, nullptr, &dst);
}

void SdlWindowBackend::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) rememberWindowedSize();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log("window: cannot %s full screen: %s", on ? "enter" : "leave", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    // Not every window system gives the window its size back (none does
    // without a window manager): asked for, so the layout and the size kept
    // for the next start are the window's own again, not the screen's.
    if (!on && windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    redrawRequested_ = true;
    updateLayout();
    if (onWindowState_) onWindowState_();
}

void SdlWindowBackend::rememberWindowedSize() {
    if (fullscreen_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w > 0 && h > 0) {
        windowedW_ = w;
        windowedH_ = h;
    }
}

void SdlWindowBackend::getWindowedSize(int& width, int& height) const {
    width = windowedW_;
    height = windowedH_;
}

bool SdlWindowBackend::saveWindowScreenshot(const std::string& path) {
    int ow = 0, oh = 0;
    DrawableSize(sdl_, ow, oh);
    if (ow <= 0 || oh <= 0) return false;
    // Composed again and read back before any present: the back buffer is
    // only defined until then.
    if (frameTarget_) composite();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = shot && SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (ok) ok = IMG_SavePNG(shot, path.c_str()) == 0;
    if (!ok) Log("window screenshot %s: %s", path.c_str(), SDL_GetError());
    if (shot) SDL_FreeSurface(shot);
    if (frameTarget_) SDL_SetRenderTarget(sdl_, frameTarget_);
    return ok;
}

SdlWindowBackend::~SdlWindowBackend() {
    for (auto& c : controllers_) SDL_GameControllerClose(c.second);
    controllers_.clear();
    if (renderer_) renderer_->setFrameTarget(nullptr);
    if (frameTarget_) SDL_DestroyTexture(frameTarget_);
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

Size SdlWindowBackend::getWindowSize() const { return Size(float(designW_), float(designH_)); }

Vec2 SdlWindowBackend::windowToEngine(float x, float y) const {
    // Events come in window points (y down); the picture sits in drawable
    // pixels, which differ on high-density screens, inside the viewport.
    int ww = 1, wh = 1, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    DrawableSize(sdl_, ow, oh);
    const float sx = ww > 0 && ow > 0 ? float(ow) / float(ww) : 1.0f;
    const float sy = wh > 0 && oh > 0 ? float(oh) / float(wh) : 1.0f;
    const float vw = viewport_.w > 0 ? float(viewport_.w) : float(designW_);
    const float vh = viewport_.h > 0 ? float(viewport_.h) : float(designH_);
    const float dx = (x * sx - float(viewport_.x)) * float(designW_) / vw;
    const float dy = (y * sy - float(viewport_.y)) * float(designH_) / vh;
    return Vec2(dx, float(designH_) - dy);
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
            KeyRouter::clearFocus();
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
                KeyRouter::clearFocus();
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
        case SDL_KEYUP:
            handleKey(e, director);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            handleController(e, director);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The driver threw away what the frame target held.
            redrawRequested_ = true;
            if (renderer_) renderer_->forgetStretchedCopies();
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
                    minimised_ = true;
                    goBackground(director);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    goBackground(director);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
                        if (minimised_) redrawRequested_ = true;
                        minimised_ = false;
                    }
                    // Focus can come back to a minimised window's taskbar
                    // entry; only a visible window is back.
                    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) goForeground(director);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    redrawRequested_ = true;
                    updateLayout();
                    rememberWindowedSize();
                    if (onWindowState_) onWindowState_();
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
    // BUBBLES_LOG_FRAME_GAPS=MS logs every frame that came later than MS
    // milliseconds after the one before it: a stall the player sees.
    static const double gapLimit = [] {
        const char* env = std::getenv("BUBBLES_LOG_FRAME_GAPS");
        return env && *env ? std::atof(env) / 1000.0 : 0.0;
    }();
    if (gapLimit > 0 && !background_ && elapsed > gapLimit)
        Log("frame gap %.0f ms at %u ms", elapsed * 1000.0, unsigned(SDL_GetTicks()));
    return std::min(float(elapsed), kMaxFrameDelta);
}

void SdlWindowBackend::handleKey(const SDL_Event& e, Director& director) {
    const SDL_Keycode sym = e.key.keysym.sym;
    const bool down = e.type == SDL_KEYDOWN;
    // Held keys repeat as one long press: the game sweeps the cannon from key
    // down to key up, and a menu moves one button per press.
    if (down && e.key.repeat) return;
    if (down && (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))) {
        setFullscreen(!fullscreen_);
        return;
    }
    if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
        if (down) director.getKeypadDispatcher()->dispatchBackClicked();
        return;
    }
    if (sym == SDLK_MENU) {
        if (down) director.getKeypadDispatcher()->dispatchMenuClicked();
        return;
    }
    Key key;
    switch (sym) {
        case SDLK_LEFT: key = Key::Left; break;
        case SDLK_RIGHT: key = Key::Right; break;
        case SDLK_UP: key = Key::Up; break;
        case SDLK_DOWN: key = Key::Down; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: key = Key::Confirm; break;
        case SDLK_SPACE: key = Key::Fire; break;
        case SDLK_TAB: key = Key::Swap; break;
        case SDLK_p: key = Key::Pause; break;
        default: return;
    }
    if (down)
        KeyRouter::keyDown(key, (e.key.keysym.mod & KMOD_SHIFT) ? kKeyFine : 0u);
    else
        KeyRouter::keyUp(key);
}

void SdlWindowBackend::handleController(const SDL_Event& e, Director& director) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here, an instance id everywhere else.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) {
                Log("game pad %d cannot be opened: %s", int(e.cdevice.which), SDL_GetError());
                return;
            }
            const int id = int(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
            if (controllers_.count(id)) {
                SDL_GameControllerClose(pad);  // told twice about one pad
                return;
            }
            controllers_[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            Log("game pad connected: %s", name ? name : "(unnamed)");
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers_.find(int(e.cdevice.which));
            if (it == controllers_.end()) return;
            SDL_GameControllerClose(it->second);
            controllers_.erase(it);
            if (aimAxis_ != 0) {
                aimAxis_ = 0;
                KeyRouter::aimAxis(0);
            }
            Log("game pad disconnected");
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return;
            // A resting stick is rarely at exactly 0: a dead zone, then the
            // rest of the travel spread over 0..1.
            constexpr float kDeadZone = 0.25f;
            float v = std::max(-1.0f, float(e.caxis.value) / 32767.0f);
            const float mag = std::fabs(v);
            v = mag < kDeadZone ? 0.0f : std::copysign((mag - kDeadZone) / (1.0f - kDeadZone), v);
            if (v == aimAxis_) return;
            aimAxis_ = v;
            KeyRouter::aimAxis(v);
            return;
        }
        default:
            break;
    }
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    Key key;
    switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_B:
            if (down) director.getKeypadDispatcher()->dispatchBackClicked();
            return;
        case SDL_CONTROLLER_BUTTON_A: key = Key::Confirm; break;
        case SDL_CONTROLLER_BUTTON_X: key = Key::Swap; break;
        case SDL_CONTROLLER_BUTTON_START: key = Key::Pause; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: key = Key::Left; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: key = Key::Right; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: key = Key::Up; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: key = Key::Down; break;
        default: return;
    }
    if (down)
        KeyRouter::keyDown(key, 0);
    else
        KeyRouter::keyUp(key);
}

void SdlWindowBackend::present() {
    if (!frameTarget_) {
        SDL_RenderPresent(sdl_);
        return;
    }
    composite();
    SDL_RenderPresent(sdl_);
    SDL_SetRenderTarget(sdl_, frameTarget_);
}

void SdlWindowBackend::presentRects(const std::vector<Rect>& changed) {
    // Scaled into the window, the whole design target is shown again; only
    // SDL's software renderer drawing straight into the window surface can
    // send just the changed parts.
    if (frameTarget_ || rendererName_ != "software") {
        present();
        return;
    }
    if (changed.empty()) return;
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
