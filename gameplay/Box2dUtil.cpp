/*
 * Runs one level's Box2D simulation behind the falling bubbles and pays out score when they reach
 * a container. InitBox2d must come first, since both body makers return null without a world. Each
 * UpdateBox2d then steps the simulation, copies body positions back to the sprites and retires a
 * sprite once it is no longer above the containers. A raw sprite pointer in the body's user data
 * links the two sides. The landed and disabled lists hold bodies that still belong to the world,
 * and are emptied when the fall ends or the world is rebuilt.
 */
#include "gameplay/Box2dUtil.h"

#include <algorithm>
#include <cstdint>

#include <box2d/box2d.h>

#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "gameplay/ContactListener.h"
#include "gameplay/GameView.h"

namespace {

Box2dUtil* g_box2d = nullptr;

constexpr float kBubbleRadius = 29.0f;
constexpr float kBumperRadius = 24.0f;

// Null for the side walls, whose user data is never set, so the result must be checked before use.
eng::Sprite* SpriteOf(b2Body* body) {
    return reinterpret_cast<eng::Sprite*>(body->GetUserData().pointer);
}

// Bumpers and covers: density 3, colliding with everything (group 0).
void AddStaticFixture(b2Body* body, const b2Shape& shape, float friction, float restitution) {
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 3.0f;
    fixture.friction = friction;
    fixture.restitution = restitution;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    body->CreateFixture(&fixture);
}

void AddOnce(std::vector<b2Body*>& list, b2Body* body) {
    if (std::find(list.begin(), list.end(), body) == list.end()) list.push_back(body);
}

}  // namespace

Box2dUtil* Box2dUtil::sharedBox2dUtil() {
    if (!g_box2d) g_box2d = new Box2dUtil();
    return g_box2d;
}

void Box2dUtil::ResetForTest() {
    delete g_box2d;
    g_box2d = nullptr;
}

Box2dUtil::~Box2dUtil() {
    delete World;
    delete listener_;
}

// At scale 1, x = 320 gives 10 metres; at scale 2 the same place is x = 640 and still gives 10, so
// body positions do not depend on the screen scale.
float Box2dUtil::ToMetresX(float x) const { return x / (kPixelsPerMetre * Util::sharedUtil()->getScaleX()); }

float Box2dUtil::ToMetresY(float y) const { return y / (kPixelsPerMetre * Util::sharedUtil()->getScaleY()); }

void Box2dUtil::InitBox2d() {
    delete World;
    World = nullptr;
    delete listener_;
    listener_ = nullptr;
    // Deleting the world freed its bodies, so pointers left in these lists would dangle.
    LandedBodies.clear();
    DisabledBodies.clear();

    World = new b2World(b2Vec2(0.0f, -50.0f));
    Util* util = Util::sharedUtil();
    eng::Size win = util->getSize();
    if (win.width <= 0 || win.height <= 0) win = eng::Director::getInstance()->getWinSize();
    // Shapes keep their proportions: both wall coordinates use the horizontal factor.
    const float w = win.width / (kPixelsPerMetre * util->getScaleX());
    // For a 640 by 960 window at scale 1 the walls stand at 0 and 20 metres and reach 33.125
    // metres, 100 pixels above the top edge.
    const float h = (win.height + 100.0f * util->getScaleY()) / (kPixelsPerMetre * util->getScaleX());

    b2BodyDef def;
    def.position.Set(0, 0);
    b2Body* walls = World->CreateBody(&def);
    b2EdgeShape right;
    right.SetTwoSided(b2Vec2(w, 0), b2Vec2(w, h));
    walls->CreateFixture(&right, 0.0f);
    b2EdgeShape left;
    left.SetTwoSided(b2Vec2(0, h), b2Vec2(0, 0));
    walls->CreateFixture(&left, 0.0f);

    listener_ = new ContactListener();
    World->SetContactListener(listener_);
}

b2Body* Box2dUtil::CreateBodyInBox2d(eng::Sprite* sprite, float impulseX, float impulseY) {
    if (!sprite || !sprite->isVisible() || !World) return nullptr;
    Util* util = Util::sharedUtil();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(ToMetresX(sprite->getPositionX()), ToMetresY(sprite->getPositionY()));
    def.angle = 0;
    // Only the address is kept and UpdateBox2d dereferences it every frame, so the sprite must
    // stay alive while its body is in the world.
    def.userData.pointer = reinterpret_cast<uintptr_t>(sprite);
    def.allowSleep = true;
    def.awake = true;
    def.fixedRotation = false;
    def.bullet = false;
    def.gravityScale = 1.0f;
    b2Body* body = World->CreateBody(&def);

    b2CircleShape circle;
    circle.m_radius = kBubbleRadius * util->getScaleX() / kPixelsPerMetre;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    fixture.friction = 0.2f;
    fixture.restitution = 0.8f;
    // Falling bubbles share group -1, so they never collide with one another.
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = -1;
    body->CreateFixture(&fixture);
    // An impulse is divided by mass: at scale 1 the radius is about 0.91 m and the mass about 2.6,
    // so an impulse of 2.6 adds roughly 1 m/s. Pushing at the centre adds no spin.
    body->ApplyLinearImpulse(b2Vec2(impulseX, impulseY), body->GetPosition(), true);
    return body;
}

b2Body* Box2dUtil::CreateBodyInBox2d(eng::Sprite* sprite, int kind) {
    if (!World) return nullptr;
    Util* util = Util::sharedUtil();
    b2BodyDef def;
    def.type = b2_staticBody;
    if (sprite) {
        def.position.Set(ToMetresX(sprite->getPositionX()), ToMetresY(sprite->getPositionY()));
        def.userData.pointer = reinterpret_cast<uintptr_t>(sprite);
    }
    b2Body* body = World->CreateBody(&def);
    const float k = util->getScaleX() / kPixelsPerMetre;
    if (kind == kBumperKind) {
        b2CircleShape circle;
        circle.m_radius = kBumperRadius * k;
        AddStaticFixture(body, circle, 0.2f, 0.0f);
        return body;
    }
    if (kind == kCoverKind) {
        // A flat roof shape, 140 pixels wide with its ridge 7 above its ends, so bubbles bounce
        // off to either side.
        b2Vec2 points[3] = {b2Vec2(70 * k, 5 * k), b2Vec2(0, 12 * k), b2Vec2(-70 * k, 5 * k)};
        b2PolygonShape triangle;
        triangle.Set(points, 3);
        // The cover throws bubbles back at full speed and lets them slide.
        AddStaticFixture(body, triangle, 0.0f, 1.0f);
        return body;
    }
    return nullptr;
}

bool Box2dUtil::UpdateBox2d(float dt) {
    if (!World) return false;
    // No position iterations: overlaps are not corrected positionally.
    World->Step(dt, 10, 0);
    World->ClearForces();
    Util* util = Util::sharedUtil();
    bool moved = false;
    for (b2Body* body = World->GetBodyList(); body; body = body->GetNext()) {
        eng::Sprite* sprite = SpriteOf(body);
        // Skips walls, bumpers and covers, and also bubbles already landed, whose bodies stay in
        // the world but whose sprites are hidden.
        if (!sprite || sprite->getTag() != BaseBubble::kFallingTag || !sprite->isVisible()) continue;
        const b2Vec2& pos = body->GetPosition();
        const float x = pos.x * kPixelsPerMetre * util->getScaleX();
        const float y = pos.y * kPixelsPerMetre * util->getScaleY();
        if (util->IsContainerTop(x, y)) {
            sprite->setPosition(x, y);
            // Box2D angles are counter-clockwise radians and sprite rotation is clockwise degrees,
            // hence the minus: 0.5 rad becomes about -28.6.
            const float degrees = -(body->GetAngle() * 57.29578f);
            sprite->setRotation(degrees);
            // The multiplier badge rolls with its bubble but stays upright to be read.
            auto* rolling = dynamic_cast<BaseBubble*>(sprite);
            if (eng::Sprite* badge = rolling ? rolling->getMultipleSprite() : nullptr) badge->setRotation(-degrees);
            moved = true;
            continue;
        }
        // Landed: hidden at once, so it is never credited again.
        sprite->setVisible(false);
        AddOnce(LandedBodies, body);
        auto* bubble = dynamic_cast<BaseBubble*>(sprite);
        float score = bubble ? bubble->getScore() : 0.0f;
        int sign = bubble ? bubble->getScorePlusMinus() : 1;
        GameView::sharedGameView()->UpdateScore(x, score, sign);
    }
    // False as soon as no visible falling bubble is left above the containers, including the step
    // in which the last one lands.
    return moved;
}

// The body is not freed here; it stays in the world until that is deleted. Its first fixture joins
// group -1, the falling bubbles' own, and Box2D never collides two fixtures sharing a negative
// group.
void Box2dUtil::DestroyBodyInBox2d(b2Body* body) {
    if (!body) return;
    if (b2Fixture* fixture = body->GetFixtureList()) {
        b2Filter filter;
        filter.categoryBits = 1;
        filter.maskBits = 0xFFFF;
        filter.groupIndex = -1;
        fixture->SetFilterData(filter);
    }
    AddOnce(DisabledBodies, body);
}

// Only the lists are emptied: the bodies remain, and a switched-off cover keeps its changed
// filter.
void Box2dUtil::DestroyBodyInBox2d() {
    LandedBodies.clear();
    DisabledBodies.clear();
}
