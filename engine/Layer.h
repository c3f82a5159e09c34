#pragma once
// Scenes and layers. A layer fills the window, can take touches (as one
// targeted handler of its own priority) and the back key; a colour layer
// fills its rectangle with a colour.
#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;  // content size = window size, anchor ignored
};

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    // Touch handling as one targeted handler (priority 0, swallowing, unless
    // registerWithTouchDispatcher is overridden). Registered while running.
    virtual void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void registerWithTouchDispatcher();
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool s) { swallows_ = s; }
    bool onTouchBegan(Touch*) override { return false; }
    Ref* getTouchDelegateObject() override { return this; }

    virtual void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    void onEnter() override;
    void onExit() override;

protected:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool touchRegistered_ = false;
    bool keypadRegistered_ = false;
    int touchPriority_ = 0;
    bool swallows_ = true;
};

class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void setBlendMode(BlendMode b) { blend_ = b; }
    void draw(Renderer* renderer, const AffineTransform& transform) override;
private:
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace eng
