#pragma once
// Particle emitters read from particle-editor plists: gravity emitters (speed,
// gravity, radial and tangential acceleration) and radial emitters (particles
// orbiting the source between a start and an end radius). Colours, sizes and
// spins are interpolated over each particle's life; all random draws come
// from one seeded generator so headless runs repeat exactly.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Texture2D;
class PlistValue;

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1;

    enum class Mode { Gravity = 0, Radius = 1 };
    // Free: particles stay where they were emitted in the world when the
    // emitter moves; Relative: they follow the emitter's parent; Grouped: they
    // move with the emitter.
    enum class PositionType { Free, Relative, Grouped };

    // Reads a particle plist (asset name or path); null with a log line when it
    // cannot be read. The texture is textureFileName beside the plist, or the
    // embedded textureImageData when the file is not there.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(unsigned int count);
    ~ParticleSystem() override;
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const PlistValue& dict, const std::string& directory);
    bool initWithTotalParticles(unsigned int count);

    // The generator every particle system draws from (shared, seeded 0 at start).
    static void setRandomSeed(uint32_t seed);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    void stopSystem();  // stops emitting; live particles finish their lives
    void resetSystem(); // starts again from nothing
    bool isActive() const { return active_; }
    bool isFull() const { return particles_.size() >= totalParticles_; }
    unsigned int getParticleCount() const { return unsigned(particles_.size()); }
    // Particles emitted since the last reset (tests).
    unsigned long getEmittedCount() const { return emitted_; }
    float getElapsed() const { return float(elapsed_); }

    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setEmitterMode(Mode m) { mode_ = m; }
    Mode getEmitterMode() const { return mode_; }

    void setTotalParticles(unsigned int n);
    unsigned int getTotalParticles() const { return totalParticles_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    void setLife(float l) { life_ = l; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLife() const { return life_; }
    void setAngle(float a) { angle_ = a; }
    void setAngleVar(float v) { angleVar_ = v; }
    void setStartSize(float s) { startSize_ = s; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    void setEndSize(float s) { endSize_ = s; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    void setStartSpin(float s) { startSpin_ = s; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    void setEndSpin(float s) { endSpin_ = s; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    // Gravity mode.
    void setGravity(const Vec2& g) { gravity_ = g; }
    void setSpeed(float s) { speed_ = s; }
    void setSpeedVar(float v) { speedVar_ = v; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    // Radius mode.
    void setStartRadius(float r) { startRadius_ = r; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    void setEndRadius(float r) { endRadius_ = r; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    void setRotatePerSecond(float d) { rotatePerSecond_ = d; }
    void setRotatePerSecondVar(float v) { rotatePerSecondVar_ = v; }

    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

protected:
    void addParticle();
    void initParticle(Particle& p);
    static float Random11();  // uniform in [-1, 1)

    std::vector<Particle> particles_;
    unsigned int totalParticles_ = 0;
    Texture2D* texture_ = nullptr;
    BlendMode blend_ = BlendMode::Alpha;
    PositionType positionType_ = PositionType::Free;
    Mode mode_ = Mode::Gravity;
    bool active_ = true;
    bool autoRemove_ = false;
    float duration_ = DURATION_INFINITY;
    double elapsed_ = 0;  // double: frame times summed over a long run stay exact enough
    double emitBudget_ = 0;  // particles owed by the emission rate, fractional
    float emissionRate_ = 0;
    unsigned long emitted_ = 0;

    Vec2 sourcePosition_, posVar_;
    float life_ = 1, lifeVar_ = 0;
    float angle_ = 90, angleVar_ = 0;
    float startSize_ = 10, startSizeVar_ = 0, endSize_ = START_SIZE_EQUAL_TO_END_SIZE, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0, radialAccel_ = 0, radialAccelVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = START_RADIUS_EQUAL_TO_END_RADIUS,
          endRadiusVar_ = 0, rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
};

// The particle system drawn as one textured quad per particle.
class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithTotalParticles(unsigned int count);
};

}  // namespace eng
