#pragma once
// A progress timer reveals part of a sprite's image: as a bar growing from a
// midpoint (the change rate chooses the axes), or as a radial sweep clockwise
// from twelve o'clock around the midpoint. Percentage 0..100.
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { Radial = 0, Bar = 1 };

    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    virtual bool initWithSprite(Sprite* sprite);

    void setType(Type t);
    Type getType() const { return type_; }
    // Clamped to [0, 100]; the geometry is rebuilt when the value changes.
    virtual void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // Bar: where the revealed part grows from; radial: the centre of the sweep.
    void setMidpoint(const Vec2& p);
    Vec2 getMidpoint() const { return midpoint_; }
    // Bar only: (1, 0) grows horizontally, (0, 1) vertically, (1, 1) both.
    void setBarChangeRate(const Vec2& r);
    Vec2 getBarChangeRate() const { return barChangeRate_; }
    // Bar: grows from the opposite side; radial: sweeps anticlockwise.
    void setReverseProgress(bool reverse);
    void setReverseDirection(bool reverse) { setReverseProgress(reverse); }
    bool isReverseDirection() const { return reverse_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }

    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;

    // The revealed part of a bar in normalised sprite space (0..1, y up).
    Vec2 getBarMin() const { return barMin_; }
    Vec2 getBarMax() const { return barMax_; }
    // Vertices in content space (texCoord in the texture), drawn as triangles.
    struct Vertex { Vec2 position; Vec2 texCoord; };
    const std::vector<Vertex>& getVertices() const { return vertices_; }
    const std::vector<int>& getIndices() const { return indices_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    // Rebuild the geometry for the current settings (subclasses add to it).
    virtual void updateProgress();
    virtual void updateBar();
    virtual void updateRadial();
    // Normalised sprite point (0..1, y up) → content-space vertex with its texture coordinate.
    Vertex vertexAt(const Vec2& uv) const;

    Sprite* sprite_ = nullptr;
    Type type_ = Type::Radial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
    Vec2 barMin_, barMax_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

// Runs a progress timer's percentage from its current value to a target; a
// timer already full starts again from 0.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    Action* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
protected:
    float to_ = 0, from_ = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    Action* clone() const override;
    Action* reverse() const override;
    void update(float t) override;
protected:
    float from_ = 0, to_ = 0;
};

}  // namespace eng
