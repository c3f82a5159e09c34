#include "engine/Director.h"

#include <vector>
#include "engine/KeyInput.h"

#include "engine/Action.h"
#include "engine/Backend.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"

namespace eng {
namespace {
Director*& Instance() {
    static Director* instance = nullptr;
    return instance;
}

// Textures belong to one renderer: before it goes, the caches that hold
// textures let go of them (frames and animations first, they hold textures).
void ResetTextureCaches() {
    AnimationCache::resetInstance();
    SpriteFrameCache::resetInstance();
    TextureCache::resetInstance();
}

constexpr float kDefaultWidth = 640, kDefaultHeight = 960;
}  // namespace

Director* Director::getInstance() {
    if (!Instance()) Instance() = new Director();
    return Instance();
}

Director* Director::getInstanceIfCreated() { return Instance(); }

void Director::resetInstance() {
    Director* d = Instance();
    if (!d) return;
    KeyRouter::clearFocus();
    // Objects created and not kept since the last frame go first, while the
    // scheduler and action manager they may mention still exist.
    AutoreleasePool::getInstance()->drain();
    // The slot still holds d during the delete, so code that runs from onExit or a destructor
    // finds this director and does not create a second one.
    delete d;
    Instance() = nullptr;
    AutoreleasePool::getInstance()->drain();
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      touchDispatcher_(new TouchDispatcher()),
      keypadDispatcher_(new KeypadDispatcher()) {}

Director::~Director() {
    // The order matters: nodes leave the scene while every service they call
    // from onExit, cleanup and their destructors is still there.
    if (runningScene_) {
        Scene* scene = runningScene_;
        runningScene_ = nullptr;
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    touchDispatcher_->removeAllDelegates();
    keypadDispatcher_->removeAllDelegates();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    AutoreleasePool::getInstance()->drain();
    if (backend_) {
        ResetTextureCaches();
        TextureCache::getInstance()->setRenderer(nullptr);
    }
    actionManager_.reset();
    scheduler_.reset();
    touchDispatcher_.reset();
    keypadDispatcher_.reset();
    // The backend goes last, after the caches have let go of textures that belong to its renderer.
    backend_.reset();
}

void Director::setBackend(std::unique_ptr<Backend> backend) {
    // Must come before the assignment below, which destroys the old backend.
    if (backend_) ResetTextureCaches();
    // A new output has shown nothing yet, so the next frame is drawn whatever its fingerprint.
    haveShownFrame_ = false;
    backend_ = std::move(backend);
    TextureCache::getInstance()->setRenderer(backend_ ? backend_->getRenderer() : nullptr);
    if (runningScene_) onWindowResized(getWinSize());
}

Renderer* Director::getRenderer() const { return backend_ ? backend_->getRenderer() : nullptr; }

Size Director::getWinSize() const {
    if (backend_) return backend_->getWindowSize();
    return Size(kDefaultWidth, kDefaultHeight);
}

void Director::onWindowResized(const Size& size) {
    if (runningScene_) runningScene_->setContentSize(size);
    if (onResize_) onResize_(size);
}

void Director::setAnimationInterval(double seconds) {
    if (seconds <= 0) {
        Log("Director: animation interval %f ignored (must be positive)", seconds);
        return;
    }
    animationInterval_ = seconds;
}

// Enters the first scene at once, inside this call; with a scene already running it becomes a
// replaceScene and waits for the next frame.
void Director::runWithScene(Scene* scene) {
    if (!scene) {
        Log("Director::runWithScene: no scene");
        return;
    }
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        Log("Director::replaceScene: no scene");
        return;
    }
    if (!runningScene_) {
        runWithScene(scene);
        return;
    }
    // Switched at the start of the next frame, so the frame in progress ends
    // in the scene it started in.
    scene->retain();
    // Of two requests before the switch, the later wins. The new scene was retained first, so
    // asking for the same one twice does not destroy it here.
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

// Needs a pending scene, which drawScene checks. The reference taken in replaceScene passes to
// runningScene_, so nothing is retained here. nextScene_ is emptied before the callbacks, so a
// replaceScene made from onExit or onEnter is queued for the following frame and not lost.
void Director::setNextScene() {
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    Scene* old = runningScene_;
    runningScene_ = next;
    if (old) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }
void Director::stopAnimation() { animating_ = false; }
void Director::startAnimation() { animating_ = true; }

void Director::drawScene(float dt) {
    if (nextScene_) setNextScene();
    deltaTime_ = dt;
    if (animating_) {
        if (!paused_) {
            scheduler_->update(dt);
            actionManager_->update(dt);
        }
        Renderer* renderer = getRenderer();
        if (renderer && !backend_->isOutputVisible()) {
            ++skippedFrames_;
        } else if (renderer) {
            bool draw = true, partial = false;
            std::vector<Rect> changed;
            if (backend_->skipsUnchangedFrames()) {
                // Walking the scene is cheap; filling and presenting the
                // window is not. A still screen is walked but not redrawn, and
                // where the window keeps its pixels only what changed is drawn.
                renderer->beginFingerprint(clearColor_);
                if (runningScene_) runningScene_->visit(renderer, AffineTransform::identity());
                const unsigned long long fingerprint = renderer->endFingerprint();
                const bool redraw = backend_->takeRedrawRequest() || !haveShownFrame_;
                draw = redraw || fingerprint != shownFingerprint_;
                shownFingerprint_ = fingerprint;
                // Nothing changes between the walk and the drawing below.
                if (draw) renderer->skipHiddenDraws();
                if (draw && !redraw && backend_->keepsPixelsBetweenFrames() && renderer->getChangedRects(changed)) {
                    const Size out = renderer->getOutputSize();
                    float area = 0;
                    for (const Rect& r : changed) area += r.size.width * r.size.height;
                    // Past about half the window one full pass costs less than clipped ones.
                    partial = area < 0.5f * out.width * out.height;
                }
            }
            if (draw && partial && renderer->wantsStillLayer()) {
                // What has stood still under the changes is drawn once, whole.
                for (size_t pass = 0; pass < renderer->getStillLayerPasses(); ++pass) {
                    renderer->beginStillLayer(clearColor_, pass);
                    if (runningScene_) runningScene_->visit(renderer, AffineTransform::identity());
                }
                partial = renderer->endStillLayer();
            }
            if (draw && partial) {
                // One clipped pass for each part that changed.
                for (const Rect& area : changed) {
                    renderer->beginPartialFrame(clearColor_, area);
                    if (runningScene_) runningScene_->visit(renderer, AffineTransform::identity());
                }
                renderer->endFrame();
                backend_->presentRects(changed);
                ++drawnFrames_;
                ++partialFrames_;
            } else if (draw) {
                renderer->beginFrame(clearColor_);
                if (runningScene_) runningScene_->visit(renderer, AffineTransform::identity());
                renderer->endFrame();
                backend_->present();
                haveShownFrame_ = true;
                ++drawnFrames_;
            } else {
                ++skippedFrames_;
            }
        }
    }
    AutoreleasePool::getInstance()->drain();
    ++totalFrames_;
}

void Director::mainLoop(unsigned long maxFrames) {
    if (!backend_) {
        Log("Director::mainLoop: no backend set");
        return;
    }
    // frames starts from 0 in each call, unlike totalFrames_. quitRequested_ is not cleared here,
    // so after end() a later call runs no frame.
    for (unsigned long frames = 0; !quitRequested_ && (maxFrames == 0 || frames < maxFrames); ++frames) {
        float dt = backend_->beginFrame(animationInterval_);
        // beginFrame still does the waiting; just the dt it returned is replaced, for example by
        // 1/60 s at the default interval.
        if (fixedStep_) dt = float(animationInterval_);
        if (onFrameStart_) onFrameStart_(frames);
        backend_->pollEvents(*this);
        if (quitRequested_) break;
        drawScene(dt);
    }
}

bool Director::saveScreenshot(const std::string& path) const {
    if (!backend_) {
        Log("screenshot %s: no backend", path.c_str());
        return false;
    }
    return backend_->saveScreenshot(path);
}

void Director::setLifecycleHandlers(std::function<void()> enterBackground, std::function<void()> enterForeground) {
    onBackground_ = std::move(enterBackground);
    onForeground_ = std::move(enterForeground);
}

void Director::notifyEnterBackground() {
    if (inBackground_) return;
    // Set before the handler runs, so a repeated notification from inside it is ignored.
    inBackground_ = true;
    if (onBackground_) onBackground_();
}

void Director::notifyEnterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (onForeground_) onForeground_();
}

}  // namespace eng
