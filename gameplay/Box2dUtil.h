#pragma once
// The physics world of a level: side walls, static bodies for the bumpers and
// container covers, and a dynamic body per falling bubble. Each frame it steps
// the world, moves the falling sprites onto their bodies and credits the ones
// that have landed in a container. One metre is 32 design pixels.
#include <vector>

class b2World;
class b2Body;
class ContactListener;
namespace eng { class Sprite; }

class Box2dUtil {
public:
    static constexpr float kPixelsPerMetre = 32.0f;
    static constexpr int kBumperKind = 1;
    static constexpr int kCoverKind = 2;

    static Box2dUtil* sharedBox2dUtil();
    // Tests: the world is deleted and the singleton forgotten.
    static void ResetForTest();

    virtual ~Box2dUtil();
    virtual b2World* getWorld() const { return World; }
    virtual void setWorld(b2World* w) { World = w; }

    // Deletes the old world and builds the new level's one (gravity (0, -50), walls, contact listener).
    void InitBox2d();
    // A falling body for a visible sprite, given one push; null for no sprite.
    b2Body* CreateBodyInBox2d(eng::Sprite* sprite, float impulseX, float impulseY);
    // A static body for a bumper (kind 1) or a cover (kind 2); null for any other kind.
    b2Body* CreateBodyInBox2d(eng::Sprite* sprite, int kind);
    // Steps and synchronises; true while some falling bubble is still above the containers.
    bool UpdateBox2d(float dt);
    // Switches off a cover's collisions with the falling bubbles.
    void DestroyBodyInBox2d(b2Body* body);
    // The fall is over: forgets the landed and switched-off lists.
    void DestroyBodyInBox2d();

    const std::vector<b2Body*>& getLandedBodies() const { return LandedBodies; }
    const std::vector<b2Body*>& getDisabledBodies() const { return DisabledBodies; }
    // Screen point <-> metres.
    float ToMetresX(float x) const;
    float ToMetresY(float y) const;

private:
    Box2dUtil() = default;

    b2World* World = nullptr;
    ContactListener* listener_ = nullptr;
    std::vector<b2Body*> LandedBodies;
    std::vector<b2Body*> DisabledBodies;
};
