// Particle emitters read from editor plists: emission counts, determinism,
// motion, blending, textures (beside the file or embedded) and auto-removal.
#include <zlib.h>

#include <map>

#include "engine/ParticleSystem.h"
#include "tests/engine/WidgetFixture.h"

using namespace eng;

namespace {

using Fields = std::map<std::string, std::string>;

// The other tests start from a copy of this and override a few fields. With every listed variance
// at 0 the particles are all alike, so counts and positions can be worked out exactly: 200
// particles over a 2 s life give 100 births a second, and a speed of 60 at angle 0 moves each one
// by 1 point along x per 1/60 s frame.
Fields BaseEmitter() {
    return {{"maxParticles", "200"},     {"particleLifespan", "2"},  {"particleLifespanVariance", "0"},
            {"duration", "0.5"},         {"angle", "0"},             {"angleVariance", "0"},
            {"speed", "60"},             {"speedVariance", "0"},     {"emitterType", "0"},
            {"gravityx", "0"},           {"gravityy", "0"},          {"blendFuncSource", "770"},
            {"blendFuncDestination", "771"}, {"startParticleSize", "8"}, {"finishParticleSize", "8"},
            {"startColorRed", "1"},      {"startColorGreen", "1"},   {"startColorBlue", "1"},
            {"startColorAlpha", "1"},    {"finishColorRed", "1"},    {"finishColorGreen", "1"},
            {"finishColorBlue", "1"},    {"finishColorAlpha", "1"},  {"textureFileName", "spark.png"}};
}

// Values go in unescaped, so a field must not contain characters such as < or &.
std::string PlistXml(const Fields& f) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [k, v] : f) {
        // Just these two keys are written as strings. Another text field has to be added here, or
        // it goes out as a real.
        const bool isString = k == "textureFileName" || k == "textureImageData";
        s += "<key>" + k + "</key>" + (isString ? "<string>" + v + "</string>" : "<real>" + v + "</real>") + "\n";
    }
    return s + "</dict></plist>\n";
}

std::string Base64(const std::string& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, because the unsigned subtraction would
    // wrap round for inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        // The uint8_t casts keep bytes of 0x80 and above from being sign-extended over their
        // neighbours where char is signed.
        uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        out += a[v >> 18];
        out += a[(v >> 12) & 63];
        out += a[(v >> 6) & 63];
        out += a[v & 63];
    }
    // One or two bytes are left over; a length divisible by 3 skips this. The single byte "M"
    // (0x4D) gives v = 0x4D0000, whose top two groups are 19 and 16, so the output is "TQ==".
    if (i < in.size()) {
        uint32_t v = uint32_t(uint8_t(in[i])) << 16 | (i + 1 < in.size() ? uint32_t(uint8_t(in[i + 1])) << 8 : 0);
        out += a[v >> 18];
        out += a[(v >> 12) & 63];
        out += i + 1 < in.size() ? a[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Gzip(const std::string& in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Everything is compressed by a single deflate call, so the whole result must fit here. The
    // extra 1024 bytes leave room for the header, the trailer and the slight growth of data that
    // is already compressed, such as a PNG.
    std::string out(in.size() + 1024, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts off the unused tail, which would otherwise follow the gzip trailer as zero bytes.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

class ParticleTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // This is the texture BaseEmitter names; its width of 8 is checked in the blend test.
        WriteSolidPng("spark.png", 8, 8, SDL_Color{255, 255, 255, 255});
    }
    // Returns null when the loader refuses the file, so callers check before use. A second call
    // with the same name overwrites the first plist, which is why tests comparing different
    // emitters pass a name of their own.
    ParticleSystemQuad* Make(const Fields& f, const std::string& name = "fx.plist") {
        EXPECT_TRUE(testsupport::WriteFile(dir_.file(name), PlistXml(f)));
        return ParticleSystemQuad::create(name);
    }
};

TEST_F(ParticleTest, FiniteEmitterSendsDurationTimesRate) {
    // 200 particles living 2 s: 100 a second; for 0.5 s that is 50, at any frame rate.
    ParticleSystemQuad* ps = Make(BaseEmitter());
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 100);
    scene()->addChild(ps);
    // One second is past the 0.5 s of emission but short of the 2 s lifespan, so the emitted and
    // living counts must agree.
    StepFrames(60);
    EXPECT_EQ(ps->getEmittedCount(), 50u);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 50u);  // all still alive at 1 s

    Fields forever = BaseEmitter();
    forever["duration"] = "-1";
    ParticleSystemQuad* endless = Make(forever, "forever.plist");
    ASSERT_NE(endless, nullptr);
    scene()->addChild(endless);
    StepFrames(300);
    // Still going after 5 s, never more alive than its capacity.
    EXPECT_TRUE(endless->isActive());
    // More than twice the capacity of 200, which can be reached only if the places of dead
    // particles are used again.
    EXPECT_GT(endless->getEmittedCount(), 400u);
    EXPECT_LE(endless->getParticleCount(), 200u);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    Fields f = BaseEmitter();
    f["angleVariance"] = "180";
    f["speedVariance"] = "40";
    f["sourcePositionVariancex"] = "30";
    auto run = [&](uint32_t seed) {
        // The seed belongs to the class, not to one emitter, so it is set before the emitter is
        // made and every later draw follows from it.
        ParticleSystem::setRandomSeed(seed);
        ParticleSystemQuad* ps = Make(f);
        scene()->addChild(ps);
        StepFrames(20);
        std::vector<Vec2> pos;
        for (const auto& p : ps->getParticles()) pos.push_back(p.pos);
        // The positions are copied out first, and the emitter leaves the scene so that it takes no
        // part in the next run.
        ps->removeFromParent();
        return pos;
    };
    const auto a = run(7), b = run(7), c = run(8);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleTest, GravityAndRadialMotion) {
    Fields g = BaseEmitter();
    g["maxParticles"] = "120";
    g["particleLifespan"] = "2";  // 60 a second: the first is born on the first frame
    g["duration"] = "-1";
    g["gravityy"] = "-120";
    ParticleSystemQuad* ps = Make(g);
    ASSERT_NE(ps, nullptr);
    scene()->addChild(ps);
    StepFrames(30);
    ASSERT_EQ(ps->getParticleCount(), 30u);
    const auto& first = ps->getParticles()[0];
    // 30 steps of 1/60 s at 60 points a second along x; y falls under gravity
    // (semi-implicit steps: -120 * dt^2 * 30 * 31 / 2).
    EXPECT_NEAR(first.pos.x, 30.0f, 0.01f);
    // 120 / 3600 * 465 = 15.5. Moving the particle before updating its speed would sum to 435
    // steps instead and give -14.5, far outside the tolerance.
    EXPECT_NEAR(first.pos.y, -15.5f, 0.01f);

    Fields r = BaseEmitter();
    r["emitterType"] = "1";
    // Equal radii keep the distance from the emitter at 100 for a particle's whole life, so the
    // check below holds at any angle of the rotation.
    r["maxRadius"] = "100";
    r["minRadius"] = "100";
    r["rotatePerSecond"] = "90";
    r["maxParticles"] = "5";
    r["particleLifespan"] = "1";
    r["duration"] = "-1";
    ParticleSystemQuad* radial = Make(r, "radial.plist");
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->getEmitterMode(), ParticleSystem::Mode::Radius);
    scene()->addChild(radial);
    StepFrames(30);
    // 5 births a second give only two or three particles in half a second; with none, the loop
    // below would check nothing.
    ASSERT_GT(radial->getParticleCount(), 0u);
    for (const auto& particle : radial->getParticles()) EXPECT_NEAR(particle.pos.length(), 100.0f, 0.01f);
}

TEST_F(ParticleTest, BlendFunctionPairChoosesBlendMode) {
    Fields f = BaseEmitter();
    f["blendFuncDestination"] = "1";
    ParticleSystemQuad* glow = Make(f);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->getBlendMode(), BlendMode::Additive);
    ParticleSystemQuad* normal = Make(BaseEmitter(), "normal.plist");
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getBlendMode(), BlendMode::Alpha);
    ASSERT_NE(normal->getTexture(), nullptr);
    EXPECT_EQ(normal->getTexture()->getPixelsWide(), 8);
}

TEST_F(ParticleTest, EmbeddedTextureIsUsedWhenTheFileIsMissing) {
    // 4 x 6 differs from the 8 x 8 spark.png and is not square, so a wrong picture or swapped
    // sides would show.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 6, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    const std::string pngPath = dir_.file("raw.png");
    ASSERT_EQ(IMG_SavePNG(s, pngPath.c_str()), 0);
    SDL_FreeSurface(s);
    Fields f = BaseEmitter();
    f["textureFileName"] = "not_there.png";
    // Gzip first, then Base64: the loader has to undo them in the opposite order.
    f["textureImageData"] = Base64(Gzip(testsupport::ReadFile(pngPath)));
    ParticleSystemQuad* ps = Make(f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(ps->getTexture()->getPixelsHigh(), 6);

    // The file name still points nowhere, so now both sources of a texture fail.
    f["textureImageData"] = "!!not base64!!";
    ParticleSystemQuad* broken = Make(f, "broken.plist");
    ASSERT_NE(broken, nullptr);  // still an emitter, drawn untextured
    EXPECT_EQ(broken->getTexture(), nullptr);
    EXPECT_TRUE(Logged("textureImageData"));
}

TEST_F(ParticleTest, FinishedEmitterRemovesItself) {
    Fields f = BaseEmitter();
    f["duration"] = "0.1";
    f["particleLifespan"] = "0.2";
    // Our own reference keeps the emitter alive after it leaves the scene, so its parent and count
    // can still be read.
    RefPtr<ParticleSystemQuad> ps(Make(f));
    ASSERT_NE(ps.get(), nullptr);
    ps->setAutoRemoveOnFinish(true);
    scene()->addChild(ps);
    // About 0.17 s: emission has ended, but particles are still alive, so it must not have left
    // yet.
    StepFrames(10);
    EXPECT_EQ(ps->getParent(), scene());
    StepFrames(20);  // 0.5 s: stopped at 0.1, last particle gone by 0.3
    EXPECT_EQ(ps->getParent(), nullptr);
    EXPECT_EQ(ps->getReferenceCount(), 1u);  // only ours is left
}

TEST_F(ParticleTest, BadFilesAreRefused) {
    Fields f = BaseEmitter();
    f["maxParticles"] = "0";
    EXPECT_EQ(Make(f), nullptr);
    // Valid again, so that the lifespan alone is at fault in the next file.
    f["maxParticles"] = "10";
    f["particleLifespan"] = "0";
    EXPECT_EQ(Make(f, "nolife.plist"), nullptr);
    EXPECT_EQ(ParticleSystemQuad::create("missing.plist"), nullptr);
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("junk.plist"), "this is not xml"));
    EXPECT_EQ(ParticleSystemQuad::create("junk.plist"), nullptr);
    EXPECT_TRUE(Logged("missing.plist"));
}

// Hostile numbers: a rate so big that subtracting one changes nothing, a
// lifespan too short to show, counts beyond any integer. Each either loads and
// stays bounded, or is refused with a line naming the field; none freezes.
TEST_F(ParticleTest, HostileNumbersNeitherFreezeNorOverflow) {
    // loads says whether create must return an emitter, and logged is a fragment the log must
    // contain, or nullptr for no check. The two are independent: a bad emitterType or colour is
    // logged and the emitter still loads.
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        bool loads;
        const char* logged;
    };
    // 1e39 is beyond the largest float, about 3.4e38, while 1e30 still fits, so the two rates fall
    // on opposite sides of that limit.
    const Case cases[] = {
        {"rate1e17.plist", "emissionRate", "1e17", true, nullptr},
        {"rate1e30.plist", "emissionRate", "1e30", true, nullptr},
        {"rateinf.plist", "emissionRate", "1e39", false, "emissionRate"},
        {"ratenegative.plist", "emissionRate", "-5", false, "emissionRate"},
        {"shortlife.plist", "particleLifespan", "1e-30", false, "particleLifespan"},
        {"nanlife.plist", "particleLifespan", "nan", false, "particleLifespan"},
        {"manyparticles.plist", "maxParticles", "1e20", false, "maxParticles"},
        {"negparticles.plist", "maxParticles", "-1e20", false, "maxParticles"},
        {"emittertype.plist", "emitterType", "1e20", true, "emitterType"},
        // A colour that is no number would reach the byte conversion of every particle.
        {"nancolour.plist", "startColorRed", "nan", true, "startColorRed is not a finite number"},
        {"infcolour.plist", "finishColorAlpha", "1e39", true, "finishColorAlpha is not a finite number"},
        {"nanvariance.plist", "startColorVarianceGreen", "nan", true, "startColorVarianceGreen is not a finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fields f = BaseEmitter();
        f["duration"] = "-1";
        // Replaces a base value or adds a key the base lacks, such as startColorVarianceGreen.
        f[c.key] = c.value;
        ParticleSystemQuad* ps = Make(f, c.name);
        EXPECT_EQ(ps != nullptr, c.loads);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
        if (!ps) continue;
        scene()->addChild(ps);
        StepFrames(3);
        // 200 is the capacity from BaseEmitter, which holds in every row that loads.
        EXPECT_LE(ps->getParticleCount(), 200u);
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, ParticlesAreDrawn) {
    Fields f = BaseEmitter();
    // Without speed the particles stay stacked on the emitter, where the pixel is read.
    f["speed"] = "0";
    f["startParticleSize"] = "20";
    f["finishParticleSize"] = "20";
    f["startColorBlue"] = "0";
    f["finishColorBlue"] = "0";
    ParticleSystemQuad* ps = Make(f);
    ASSERT_NE(ps, nullptr);
    ps->setPosition(Vec2(300, 300));
    scene()->addChild(ps);
    StepFrames(3);
    const Frame frame = Grab();
    SDL_Color c = frame.at(300, 300);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.b, 0);
    // A size of 20 centred on x = 300 reaches only to 310, so 330 must show the background.
    EXPECT_EQ(frame.at(330, 300).r, 0);
}

}  // namespace
