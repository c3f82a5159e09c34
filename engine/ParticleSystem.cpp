// Particle emitters: reading the editor plist, emitting, stepping, drawing.
#include "engine/ParticleSystem.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/ImageLoader.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace eng {

namespace {

// One generator serves every emitter, so emitters interleave their draws from a single sequence.
// It starts from seed 0 and gives the same sequence on each run until setRandomSeed is called.
std::mt19937& Generator() {
    static std::mt19937 gen(0);
    return gen;
}

// GL blend factors as the editors write them.
constexpr int kGlOne = 1;

// Inflates `in` through a fixed 16 KB buffer: 40000 bytes of output arrive as pieces of 16384,
// 16384 and 7232. Only reaching the end of the stream counts as success, so truncated or empty
// input returns false, and `out` may then hold a partial result.
bool Gunzip(const std::string& in, std::string& out) {
    z_stream zs{};
    // 32 + MAX_WBITS: accept gzip or zlib headers.
    if (inflateInit2(&zs, 32 + MAX_WBITS) != Z_OK) return false;
    // zlib declares its input pointer non-const but only reads through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    char buf[16384];
    int rc = Z_OK;
    out.clear();
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof(buf);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof(buf) - zs.avail_out);
        // The size is tested after each append, so `out` can pass 64 MiB by at most one buffer
        // before the loop gives up. Setting an error code makes the final test fail.
        if (out.size() > (64u << 20)) { rc = Z_MEM_ERROR; break; }  // refuse absurd images
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// A channel that is not a finite number ("nan", "inf") takes the fallback's:
// it would reach the byte conversion of every particle's colour.
Color4F ReadColor(const PlistValue& d, const std::string& prefix, const Color4F& fallback, const std::string& file) {
    // The key is prefix plus channel name, such as "startColor" + "Red". Each channel falls back
    // separately, so one bad value leaves the other three as read.
    auto channel = [&](const char* name, float fallbackValue) {
        const float v = d[prefix + name].asFloat(fallbackValue);
        if (std::isfinite(v)) return v;
        Log("particle emitter in %s: %s%s is not a finite number; %g is used", file.c_str(), prefix.c_str(), name,
            double(fallbackValue));
        return fallbackValue;
    };
    return Color4F{channel("Red", fallback.r), channel("Green", fallback.g), channel("Blue", fallback.b),
                   channel("Alpha", fallback.a)};
}

// Written as !(v > 0) so that NaN, which fails every comparison, becomes 0 instead of passing
// through.
float Clamp01(float v) { return !(v > 0) ? 0 : (v > 1 ? 1 : v); }

}  // namespace

// Reseeds the shared generator, which affects all emitters from their next draw on.
void ParticleSystem::setRandomSeed(uint32_t seed) { Generator().seed(seed); }

// Returns a value in [-1, 1). The largest r, 16777215, divided by 8388608 and less 1 gives just
// under 1; r = 0 gives exactly -1. Every "value + variance * Random11()" below therefore spreads
// evenly to both sides of its base.
float ParticleSystem::Random11() {
    // 24 bits are plenty and keep the value exactly representable.
    uint32_t r = Generator()() >> 8;
    return float(r) / float(1u << 23) - 1.0f;
}

// Returns an autoreleased emitter that the caller must retain or add to a parent to keep, or null
// when the file is unusable.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = new ParticleSystem();
    if (p->initWithFile(plistFile)) return static_cast<ParticleSystem*>(p->autorelease());
    delete p;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(unsigned int count) {
    auto* p = new ParticleSystem();
    if (p->initWithTotalParticles(count)) return static_cast<ParticleSystem*>(p->autorelease());
    delete p;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* p = new ParticleSystemQuad();
    if (p->initWithFile(plistFile)) return static_cast<ParticleSystemQuad*>(p->autorelease());
    delete p;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(unsigned int count) {
    auto* p = new ParticleSystemQuad();
    if (p->initWithTotalParticles(count)) return static_cast<ParticleSystemQuad*>(p->autorelease());
    delete p;
    return nullptr;
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

// Shared by both ways of creating an emitter. It leaves the system active at once, with its
// per-frame update scheduled at priority 1.
bool ParticleSystem::initWithTotalParticles(unsigned int count) {
    if (!Node::init()) return false;
    setTotalParticles(count);
    active_ = true;
    scheduleUpdateWithPriority(1);
    return true;
}

// Lowering the limit discards the particles at the end of the array straight away. Reserving the
// full count up front keeps emission from reallocating while it stays within the limit.
void ParticleSystem::setTotalParticles(unsigned int n) {
    totalParticles_ = n;
    if (particles_.size() > n) particles_.resize(n);
    particles_.reserve(n);
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    PlistValue root;
    if (full.empty()) {
        Log("particle file %s: not found", plistFile.c_str());
        return false;
    }
    if (!ReadPlistFile(full, root)) return false;  // the reader logs why
    if (!root.isDict()) {
        Log("particle file %s: the root is not a dictionary", full.c_str());
        return false;
    }
    // Keeps the trailing slash, so "fx/fire.plist" gives "fx/" and a texture name can be appended
    // directly. A path without a slash gives an empty directory.
    size_t slash = full.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    if (!initWithDictionary(root, dir)) {
        Log("particle file %s: unusable emitter", full.c_str());
        return false;
    }
    return true;
}

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& directory) {
    // A missing key reads as 0 and is refused like any other non-positive count. The upper bound
    // is checked before memory is reserved for the particles.
    int maxParticles = d["maxParticles"].asInt(0);
    if (maxParticles <= 0 || maxParticles > 100000) {
        Log("particle emitter: maxParticles %d out of range", maxParticles);
        return false;
    }
    // Has to come before the fields are read: it initialises the node and sets totalParticles_,
    // from which the default emission rate is worked out below.
    if (!initWithTotalParticles(unsigned(maxParticles))) return false;

    angle_ = d["angle"].asFloat(0);
    angleVar_ = d["angleVariance"].asFloat(0);
    // Without a duration the emitter runs until stopSystem is called.
    duration_ = d["duration"].asFloat(DURATION_INFINITY);
    const int src = d["blendFuncSource"].asInt(770);
    const int dst = d["blendFuncDestination"].asInt(771);
    (void)src;
    // The destination factor alone picks the mode: 1 gives additive blending, anything else,
    // including the default 771, gives alpha blending.
    blend_ = dst == kGlOne ? BlendMode::Additive : BlendMode::Alpha;
    startColor_ = ReadColor(d, "startColor", Color4F{1, 1, 1, 1}, directory);
    startColorVar_ = ReadColor(d, "startColorVariance", Color4F{0, 0, 0, 0}, directory);
    endColor_ = ReadColor(d, "finishColor", Color4F{1, 1, 1, 0}, directory);
    endColorVar_ = ReadColor(d, "finishColorVariance", Color4F{0, 0, 0, 0}, directory);
    startSize_ = d["startParticleSize"].asFloat(10);
    startSizeVar_ = d["startParticleSizeVariance"].asFloat(0);
    // When the finish size is absent, the sentinel makes initParticle keep each particle at its
    // starting size.
    endSize_ = d["finishParticleSize"].asFloat(START_SIZE_EQUAL_TO_END_SIZE);
    endSizeVar_ = d["finishParticleSizeVariance"].asFloat(0);
    // The editor's source position places the emitter; callers usually move it afterwards.
    setPosition(Vec2(d["sourcePositionx"].asFloat(0), d["sourcePositiony"].asFloat(0)));
    posVar_ = Vec2(d["sourcePositionVariancex"].asFloat(0), d["sourcePositionVariancey"].asFloat(0));
    startSpin_ = d["rotationStart"].asFloat(0);
    startSpinVar_ = d["rotationStartVariance"].asFloat(0);
    endSpin_ = d["rotationEnd"].asFloat(0);
    endSpinVar_ = d["rotationEndVariance"].asFloat(0);
    int emitterType = d["emitterType"].asInt(0);
    if (emitterType != 0 && emitterType != 1) {
        Log("particle emitter: unknown emitterType %d, using gravity", emitterType);
        emitterType = 0;
    }
    mode_ = emitterType == 1 ? Mode::Radius : Mode::Gravity;
    gravity_ = Vec2(d["gravityx"].asFloat(0), d["gravityy"].asFloat(0));
    speed_ = d["speed"].asFloat(0);
    speedVar_ = d["speedVariance"].asFloat(0);
    radialAccel_ = d["radialAcceleration"].asFloat(0);
    radialAccelVar_ = d["radialAccelVariance"].asFloat(0);
    tangentialAccel_ = d["tangentialAcceleration"].asFloat(0);
    tangentialAccelVar_ = d["tangentialAccelVariance"].asFloat(0);
    // The editors call the start radius "max" and the end radius "min".
    startRadius_ = d["maxRadius"].asFloat(0);
    startRadiusVar_ = d["maxRadiusVariance"].asFloat(0);
    endRadius_ = d["minRadius"].asFloat(0);
    endRadiusVar_ = d["minRadiusVariance"].asFloat(0);
    rotatePerSecond_ = d["rotatePerSecond"].asFloat(0);
    rotatePerSecondVar_ = d["rotatePerSecondVariance"].asFloat(0);
    life_ = d["particleLifespan"].asFloat(1);
    lifeVar_ = d["particleLifespanVariance"].asFloat(0);
    // A lifespan below a millisecond never shows a particle and makes the
    // default rate (all particles once per lifespan) unbounded.
    if (!(life_ >= 1e-3f) || !std::isfinite(life_)) {
        Log("particle emitter: particleLifespan %g is not a usable number of seconds", double(life_));
        return false;
    }
    if (!std::isfinite(lifeVar_)) {
        Log("particle emitter: particleLifespanVariance %g is not finite, using 0", double(lifeVar_));
        lifeVar_ = 0;
    }
    // By default the whole population is replaced once per lifespan: 200 particles living 4
    // seconds give 50 per second. An explicit rate of 0 is accepted and emits nothing from update.
    emissionRate_ = d.has("emissionRate") ? d["emissionRate"].asFloat(0) : float(totalParticles_) / life_;
    if (!std::isfinite(emissionRate_) || emissionRate_ < 0) {
        Log("particle emitter: emissionRate %g is not a usable rate", double(emissionRate_));
        return false;
    }

    std::string texName = d["textureFileName"].asString();
    Texture2D* tex = nullptr;
    // Textures are loaded only when the cache has a renderer; without one the emitter still
    // initialises, just untextured. A file beside the plist wins over the same name found
    // elsewhere.
    if (!texName.empty() && TextureCache::getInstance()->getRenderer()) {
        FileUtils* fu = FileUtils::getInstance();
        std::string beside = directory + texName;
        if (fu->isFileExist(beside)) tex = TextureCache::getInstance()->addImage(beside);
        else if (fu->isFileExist(texName)) tex = TextureCache::getInstance()->addImage(texName);
        if (tex) setTexture(tex);
    }
    // The embedded image is a fallback for when no texture file could be loaded. It is unpacked in
    // stages: base64, then gzip or zlib, then the image format, then a surface turned into a
    // texture. A failure in the first three is logged and does not fail the emitter.
    if (!tex && d.has("textureImageData") && TextureCache::getInstance()->getRenderer()) {
        std::string packed, bytes, error;
        if (!DecodeBase64(d["textureImageData"].asString(), packed) || !Gunzip(packed, bytes)) {
            Log("particle emitter: textureImageData is not base64 gzip data");
        } else {
            std::string name = texName.empty() ? std::string("embedded.png") : texName;
            SDL_Surface* surf = DecodeImageData(bytes, name, false, error);
            if (!surf) {
                Log("particle emitter: embedded texture cannot be decoded: %s", error.c_str());
            } else {
                Texture2D* t = Texture2D::createWithSurface(surf);
                // The surface is freed whether or not the texture was created.
                SDL_FreeSurface(surf);
                if (t) {
                    t->setPath(directory + name);
                    setTexture(t);
                }
            }
        }
    }
    // A missing texture is only logged; initialisation succeeds and draw passes a null texture to
    // the renderer.
    if (!texture_ && !texName.empty() && TextureCache::getInstance()->getRenderer())
        Log("particle emitter: texture %s not found beside %s", texName.c_str(), directory.c_str());
    return true;
}

// The emitter holds one reference to its texture, given up here on replacement or in the
// destructor. Null is allowed and clears it.
void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void ParticleSystem::onEnter() {
    // Cleaning up the node, or its automatic removal in update, stops the per-frame update, so it
    // is scheduled again whenever the emitter enters a scene.
    scheduleUpdateWithPriority(1);
    Node::onEnter();
}

void ParticleSystem::onExit() { Node::onExit(); }

// Ends emission only. Particles already alive keep moving and fading in update until their time
// runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitBudget_ = 0;
}

// Starts over from an empty system: living particles vanish at once and a finite duration runs
// again in full.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitBudget_ = 0;
    emitted_ = 0;
    particles_.clear();
}

// A particle whose random lifetime came out as zero is counted in emitted_ but never stored, so it
// uses no place in the array.
void ParticleSystem::addParticle() {
    if (isFull()) return;
    Particle p;
    initParticle(p);
    ++emitted_;
    if (p.timeToLive > 0) particles_.push_back(p);
}

void ParticleSystem::initParticle(Particle& p) {
    // A variance larger than the lifespan can go below zero: 1 + 2 * -0.9 = -0.8 is raised to 0,
    // and addParticle then drops the particle.
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * Random11());
    p.pos = Vec2(sourcePosition_.x + posVar_.x * Random11(), sourcePosition_.y + posVar_.y * Random11());
    Color4F s{Clamp01(startColor_.r + startColorVar_.r * Random11()),
              Clamp01(startColor_.g + startColorVar_.g * Random11()),
              Clamp01(startColor_.b + startColorVar_.b * Random11()),
              Clamp01(startColor_.a + startColorVar_.a * Random11())};
    Color4F e{Clamp01(endColor_.r + endColorVar_.r * Random11()),
              Clamp01(endColor_.g + endColorVar_.g * Random11()),
              Clamp01(endColor_.b + endColorVar_.b * Random11()),
              Clamp01(endColor_.a + endColorVar_.a * Random11())};
    // Divisor for the per-second rates below; 1 stands in for a zero lifetime to avoid dividing by
    // zero.
    const float life = p.timeToLive > 0 ? p.timeToLive : 1;
    p.color = s;
    // Rates are per second of this particle's own lifetime: alpha going from 1 to 0 over 2 seconds
    // gives -0.5. Both ends are clamped first, so the fade runs between displayable colours.
    p.deltaColor = Color4F{(e.r - s.r) / life, (e.g - s.g) / life, (e.b - s.b) / life, (e.a - s.a) / life};
    float startSize = std::max(0.0f, startSize_ + startSizeVar_ * Random11());
    p.size = startSize;
    if (endSize_ == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, endSize_ + endSizeVar_ * Random11());
        p.deltaSize = (endSize - startSize) / life;
    }
    float startSpin = startSpin_ + startSpinVar_ * Random11();
    float endSpin = endSpin_ + endSpinVar_ * Random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;
    // Where the emitter was when the particle left it, for the free/relative types.
    if (positionType_ == PositionType::Free) p.startPos = convertToWorldSpace(Vec2());
    else if (positionType_ == PositionType::Relative) p.startPos = position_;
    // Angles are in degrees in the plist and the fields, and in radians from here on.
    const float a = DegreesToRadians(angle_ + angleVar_ * Random11());
    if (mode_ == Mode::Gravity) {
        const float speed = speed_ + speedVar_ * Random11();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = radialAccel_ + radialAccelVar_ * Random11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * Random11();
    } else {
        // Radius mode ignores speed and acceleration: update rebuilds the position from angle and
        // radius, overwriting the starting position set above.
        const float startRadius = startRadius_ + startRadiusVar_ * Random11();
        const float endRadius = endRadius_ + endRadiusVar_ * Random11();
        p.radius = startRadius;
        p.deltaRadius = endRadius_ == START_RADIUS_EQUAL_TO_END_RADIUS ? 0 : (endRadius - startRadius) / life;
        p.angle = a;
        // Despite its name this holds radians per second, matching p.angle, to which update adds
        // it.
        p.degreesPerSecond = DegreesToRadians(rotatePerSecond_ + rotatePerSecondVar_ * Random11());
    }
}

// Emits first, then advances the clock, then steps all particles. Particles born in this call are
// therefore also aged and moved by the full dt before they are first drawn.
void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    if (active_ && emissionRate_ > 0) {
        // Emit for the part of this frame that lies inside the duration, so a
        // finite emitter sends duration * rate particles whatever the frame rate.
        double emitTime = dt;
        // elapsed_ still holds the time at the start of the frame. With a duration of 1, elapsed
        // 0.95 and dt 0.1, only 0.05 seconds count, which at 100 per second is 5 particles.
        if (duration_ != DURATION_INFINITY) emitTime = std::max(0.0, std::min(double(dt), double(duration_) - elapsed_));
        // Fractions carry over between frames: at 30 per second and 1/60 s frames the budget grows
        // by 0.5, giving one particle every second frame.
        emitBudget_ += emitTime * double(emissionRate_);
        // The tolerance absorbs the rounding of 1/60 s frames summed in floats.
        while (emitBudget_ >= 1.0 - 1e-3 && !isFull()) {
            emitBudget_ -= 1.0;
            addParticle();
        }
        // A full system drops what it owes but keeps the fraction, so the rate
        // holds; dropping it in one step keeps a huge rate from looping for ever.
        if (emitBudget_ >= 1.0 - 1e-3) {
            emitBudget_ = std::fmod(emitBudget_, 1.0);
            if (emitBudget_ >= 1.0 - 1e-3) emitBudget_ -= 1.0;
        }
        // Removes the slight negative remainder left by the tolerance (0.9995 - 1), and also NaN,
        // which would otherwise block emission for good.
        if (!(emitBudget_ >= 0)) emitBudget_ = 0;
    }
    if (active_) {
        elapsed_ += dt;
        // stopSystem clears active_, which lets the automatic removal at the end of this same call
        // happen if no particle is left.
        if (duration_ != DURATION_INFINITY && elapsed_ >= double(duration_) - 1e-6) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, making removal constant-time at the cost of order.
            // The index stays put because the moved particle has not been stepped yet, and `p`
            // must not be used after the pop.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::Gravity) {
            Vec2 radial;
            // Radial acceleration points away from the node's origin, not from the source
            // position. At the origin itself there is no direction, so both radial and tangential
            // parts stay zero.
            if (p.pos.x != 0 || p.pos.y != 0) radial = p.pos.normalized();
            // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            // Velocity is updated before position, so this frame's acceleration already affects
            // this frame's movement.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The minus signs place a particle opposite its angle: angle 0 with radius 10 lies at
            // (-10, 0) from the node's origin.
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Needs a parent to be removed from, and waits until the last particle has died, so a stopped
    // emitter fades out before it leaves the tree.
    if (autoRemove_ && !active_ && particles_.empty() && parent_) {
        unscheduleUpdate();
        // The parent may hold the last reference: keep this alive until the
        // end of the frame rather than dying inside our own update.
        retain();
        removeFromParentAndCleanup(true);
        autorelease();
    }
}

// Builds one quad per particle and sends them all in a single call, with corners already mapped
// through `transform`.
void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform) {
    if (particles_.empty()) return;
    Vec2 current;
    if (positionType_ == PositionType::Free) current = convertToWorldSpace(Vec2());
    else if (positionType_ == PositionType::Relative) current = position_;
    std::vector<ColorVertex> verts;
    std::vector<int> indices;
    verts.reserve(particles_.size() * 4);
    indices.reserve(particles_.size() * 6);
    const float opacity = float(getDisplayedOpacity()) / 255.0f;
    for (const Particle& p : particles_) {
        Vec2 pos = p.pos;
        if (positionType_ != PositionType::Grouped) {
            // How far the emitter has moved since the particle's birth; subtracting it leaves the
            // particle behind. For an unscaled, unrotated Free emitter that went from world x 100
            // to 130, a particle at local x 5 is drawn at -25, which is still world x 105. Grouped
            // particles skip this and travel with the emitter.
            Vec2 diff = current - p.startPos;
            if (positionType_ == PositionType::Free) {
                // startPos/current are world points; bring the shift into node space.
                AffineTransform toNode = nodeToWorldTransform().inverse();
                Vec2 a = toNode.apply(current), b = toNode.apply(p.startPos);
                diff = a - b;
            }
            pos = pos - diff;
        }
        const float h = p.size * 0.5f;
        const float r = DegreesToRadians(p.rotation);
        const float c = std::cos(r), s = std::sin(r);
        auto corner = [&](float x, float y) {
            // Clockwise spin in a y-up space.
            return transform.apply(Vec2(pos.x + x * c + y * s, pos.y - x * s + y * c));
        };
        // Clamped again because the stepped colour can drift slightly outside 0..1, and converting
        // an out-of-range float to a byte is undefined. Adding 0.5 rounds to nearest: 0.5 becomes
        // 128. The node's displayed opacity scales alpha only.
        Color4B col(uint8_t(Clamp01(p.color.r) * 255.0f + 0.5f), uint8_t(Clamp01(p.color.g) * 255.0f + 0.5f),
                    uint8_t(Clamp01(p.color.b) * 255.0f + 0.5f),
                    uint8_t(Clamp01(p.color.a) * opacity * 255.0f + 0.5f));
        int base = int(verts.size());
        // Corners run counter-clockwise from the bottom left. Texture v is 1 at the bottom and 0
        // at the top, so the image's first row ends up on top.
        verts.push_back({corner(-h, -h), col, Vec2(0, 1)});
        verts.push_back({corner(h, -h), col, Vec2(1, 1)});
        verts.push_back({corner(h, h), col, Vec2(1, 0)});
        verts.push_back({corner(-h, h), col, Vec2(0, 0)});
        // Two triangles sharing the diagonal from bottom left to top right.
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    renderer->drawTriangles(texture_, verts, indices, blend_);
}

}  // namespace eng
