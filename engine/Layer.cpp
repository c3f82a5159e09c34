/*
 * Provides window-sized scenes and layers, input registration for layers, and a layer that fills
 * itself with one colour. A layer keeps two flags for each kind of input: whether it is wanted,
 * and whether the dispatcher currently has it. The setters change the first at any time, but
 * registration waits until the layer is running; onEnter catches up and onExit withdraws it. Each
 * add or remove must update the registered flag with it, or a layer could be added twice or left
 * behind in a dispatcher.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace eng {

Scene* Scene::create() { return CreateWithInit<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() { return CreateWithInit<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    // A registered layer is retained by the touch dispatcher, so this only
    // matters for the keypad, which keeps plain pointers.
    if (Director* d = Director::getInstanceIfCreated()) {
        if (keypadRegistered_ && d->getKeypadDispatcher()) d->getKeypadDispatcher()->removeDelegate(this);
        if (touchRegistered_ && d->getTouchDispatcher()) d->getTouchDispatcher()->removeDelegate(this);
    }
}

void Layer::setTouchEnabled(bool on) {
    if (touchEnabled_ == on) return;
    touchEnabled_ = on;
    // While the layer is not running the wish is just stored, and onEnter acts on it.
    if (!running_) return;
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    if (on && !touchRegistered_) {
        registerWithTouchDispatcher();
        touchRegistered_ = true;
    } else if (!on && touchRegistered_) {
        td->removeDelegate(this);
        touchRegistered_ = false;
    }
}

// Passes the current priority and swallow setting, so values set before registration take effect
// here.
void Layer::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, swallows_);
}

void Layer::setTouchPriority(int priority) {
    // Stored even when unregistered, for the next registration; a registered layer is also moved
    // in the dispatcher at once.
    touchPriority_ = priority;
    if (touchRegistered_) Director::getInstance()->getTouchDispatcher()->setPriority(priority, this);
}

void Layer::setKeypadEnabled(bool on) {
    if (keypadEnabled_ == on) return;
    keypadEnabled_ = on;
    if (!running_) return;
    KeypadDispatcher* kd = Director::getInstance()->getKeypadDispatcher();
    if (on && !keypadRegistered_) {
        kd->addDelegate(this);
        keypadRegistered_ = true;
    } else if (!on && keypadRegistered_) {
        kd->removeDelegate(this);
        keypadRegistered_ = false;
    }
}

void Layer::onEnter() {
    // Handlers first, so touches reach the layer from the frame it appears;
    // a child layer entering after its parent registers later and so, at the
    // same priority, is asked first.
    if (touchEnabled_ && !touchRegistered_) {
        registerWithTouchDispatcher();
        touchRegistered_ = true;
    }
    if (keypadEnabled_ && !keypadRegistered_) {
        Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
        keypadRegistered_ = true;
    }
    Node::onEnter();
}

// Clears the registered flags but leaves the enabled ones, so a layer that enters again gets its
// input back without being set up anew.
void Layer::onExit() {
    Director* d = Director::getInstance();
    if (touchRegistered_) {
        d->getTouchDispatcher()->removeDelegate(this);
        touchRegistered_ = false;
    }
    if (keypadRegistered_) {
        d->getKeypadDispatcher()->removeDelegate(this);
        keypadRegistered_ = false;
    }
    Node::onExit();
}

// Takes the window size at the time of the call; nothing here follows a later resize.
LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    // A failed layer was never autoreleased, so it is deleted directly.
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Has to run before setContentSize below, because Layer::init sets the window size and would
    // overwrite the requested one.
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    // Alpha goes into the node's opacity rather than its colour, so draw picks it up through
    // displayedOpacity_.
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer) return;
    // Alpha and additive blending add nothing at zero opacity, so the draw is skipped. Other modes
    // still draw, since their result may not depend on alpha in that way.
    if (displayedOpacity_ == 0 && (blend_ == BlendMode::Alpha || blend_ == BlendMode::Additive)) return;
    const Color4B c(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    renderer->drawSolidRect(Rect(0, 0, contentSize_.width, contentSize_.height), transform, c, blend_);
}

}  // namespace eng
