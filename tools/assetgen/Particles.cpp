// Particle emitters in the layout particle editors export, each with its
// texture beside it.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/Plist.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>
#include <map>

namespace assetgen {

namespace {

// One particle effect before it is written out. The values are doubles throughout, and
// AddParticleJobs decides which of them become integers in the plist.
struct Emitter {
    std::string name;  // "flower_glow" -> particle/flower_glow.plist + .png
    // File name with extension, relative to the particle folder. It is also stored in the plist as
    // textureFileName.
    std::string texture;
    std::map<std::string, double> values;
};

// Five ellipses turned 72 degrees apart around the centre. The unnamed height is ignored, so the
// drawing assumes a square.
void Petal(cairo_t* cr, double w, double)
{
    const double c = w / 2;
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_translate(cr, c, c);
        cairo_rotate(cr, i * 2 * M_PI / 5);
        // The scale turns the unit circle into an ellipse, and the offset of -0.85 pushes it away
        // from the centre. For a width of 32 it is 5.12 by 8.8 pixels in radius, centred 7.48
        // pixels out.
        cairo_scale(cr, c * 0.32, c * 0.55);
        cairo_arc(cr, 0, -0.85, 1, 0, 2 * M_PI);
        // Cairo transforms path points as they are added, so the ellipse survives the restore, and
        // the next petal starts from the untouched matrix.
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_fill(cr);
    }
    // Drawn last, so the glow covers the inner ends of the petals.
    Glow(cr, c, c, c * 0.5, Color(1, 1, 1, 1));
}

// The glow goes down first and the solid star on top of it. As in the other textures here, the
// width alone sets the size.
void SoftStar(cairo_t* cr, double w, double)
{
    Glow(cr, w / 2, w / 2, w / 2, Color(1, 1, 1, 0.6));
    StarPath(cr, w / 2, w / 2, w * 0.45, w * 0.2, 5);
    SetColor(cr, Color(1, 1, 1));
    cairo_fill(cr);
}

// A little gold coin, for the reward's confetti.
void Coin(cairo_t* cr, double w, double)
{
    const double c = w / 2;
    cairo_arc(cr, c, c, c * 0.85, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, w);
    AddStop(g, 0, Color::Hex(0xFFF6B0));
    AddStop(g, 1, Color::Hex(0xE8A317));
    cairo_set_source(cr, g);
    // Preserving the path lets the stroke below outline the same circle without building it again.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can be dropped once the fill is
    // done.
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 2);
    SetColor(cr, Color::Hex(0xA86A00));
    cairo_stroke(cr);
    cairo_arc(cr, c, c, c * 0.5, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, Color::Hex(0xC98A10));
    cairo_stroke(cr);
}

void Dot(cairo_t* cr, double w, double) { Glow(cr, w / 2, w / 2, w / 2, Color(1, 1, 1, 1)); }

// Returns a fresh map on each call, so what one emitter overrides does not leak into the next.
std::map<std::string, double> Base()
{
    // Every key the loaders read, with neutral values; each emitter overrides some.
    return {{"maxParticles", 50}, {"angle", 90}, {"angleVariance", 360}, {"duration", 0.3},
            {"blendFuncSource", 770}, {"blendFuncDestination", 1},
            {"startColorRed", 1}, {"startColorGreen", 1}, {"startColorBlue", 1}, {"startColorAlpha", 1},
            {"startColorVarianceRed", 0}, {"startColorVarianceGreen", 0}, {"startColorVarianceBlue", 0},
            {"startColorVarianceAlpha", 0},
            {"finishColorRed", 1}, {"finishColorGreen", 1}, {"finishColorBlue", 1}, {"finishColorAlpha", 0},
            {"finishColorVarianceRed", 0}, {"finishColorVarianceGreen", 0}, {"finishColorVarianceBlue", 0},
            {"finishColorVarianceAlpha", 0},
            {"startParticleSize", 24}, {"startParticleSizeVariance", 8}, {"finishParticleSize", 6},
            {"finishParticleSizeVariance", 2},
            {"sourcePositionx", 0}, {"sourcePositiony", 0}, {"sourcePositionVariancex", 4},
            {"sourcePositionVariancey", 4},
            {"rotationStart", 0}, {"rotationStartVariance", 180}, {"rotationEnd", 180}, {"rotationEndVariance", 90},
            {"emitterType", 0}, {"gravityx", 0}, {"gravityy", -200}, {"speed", 150}, {"speedVariance", 50},
            {"radialAcceleration", 0}, {"radialAccelVariance", 0}, {"tangentialAcceleration", 0},
            {"tangentialAccelVariance", 0}, {"maxRadius", 0}, {"maxRadiusVariance", 0}, {"minRadius", 0},
            {"rotatePerSecond", 0}, {"rotatePerSecondVariance", 0},
            {"particleLifespan", 0.6}, {"particleLifespanVariance", 0.2}};
}

// Each block takes a copy of the base values, changes what sets the effect apart and appends it.
// Keys are plain strings and the index operator inserts unknown ones, so a misspelt key would be
// added to the plist while the base value stayed in force.
std::vector<Emitter> Emitters()
{
    std::vector<Emitter> e;
    {   // the burst of a popped bubble: a puff of petals
        auto v = Base();
        // Keys not named here keep their base values, such as the spread of 360 around the angle
        // that sends particles in all directions.
        v["maxParticles"] = 24; v["duration"] = 0.1; v["speed"] = 160; v["gravityy"] = -300;
        v["startColorRed"] = 1; v["startColorGreen"] = 0.95; v["startColorBlue"] = 0.7;
        v["startColorVarianceRed"] = 0.2; v["startColorVarianceGreen"] = 0.4; v["startColorVarianceBlue"] = 0.4;
        v["particleLifespan"] = 0.5;
        e.push_back({"flower_glow", "flower_glow.png", v});
    }
    {   // sparkles around a result star, now and then
        auto v = Base();
        v["maxParticles"] = 16; v["duration"] = 0.2; v["speed"] = 80; v["gravityy"] = 0;
        v["startColorBlue"] = 0.5; v["startParticleSize"] = 18; v["particleLifespan"] = 0.8;
        e.push_back({"result_star", "result_star.png", v});
    }
    {   // the star lighting up on the result dialog: a bigger golden burst
        auto v = Base();
        // Compared with result_star this has 40 particles instead of 16 and a speed of 220 instead
        // of 80.
        v["maxParticles"] = 40; v["duration"] = 0.15; v["speed"] = 220; v["gravityy"] = -150;
        v["startColorBlue"] = 0.3; v["startColorGreen"] = 0.85; v["startParticleSize"] = 26;
        v["particleLifespan"] = 0.9;
        e.push_back({"win_star", "win_star.png", v});
    }
    {   // the shield prop: a ring of blue light swirling outwards
        auto v = Base();
        // This emitter and time_back_hole are the two that set emitterType to 1, together with the
        // radius and rotation keys that are zero in the base. The others leave those at zero and
        // work through speed and gravity.
        v["maxParticles"] = 80; v["duration"] = 1.0; v["emitterType"] = 1; v["maxRadius"] = 220;
        v["maxRadiusVariance"] = 20; v["minRadius"] = 20; v["rotatePerSecond"] = 180;
        v["rotatePerSecondVariance"] = 30; v["startColorRed"] = 0.5; v["startColorGreen"] = 0.85;
        v["particleLifespan"] = 1.0; v["startParticleSize"] = 20;
        e.push_back({"shield", "shield.png", v});
    }
    {   // time added to the clock: particles drawn into a swirling hole
        auto v = Base();
        v["maxParticles"] = 60; v["duration"] = 0.6; v["emitterType"] = 1; v["maxRadius"] = 90;
        v["minRadius"] = 0; v["rotatePerSecond"] = 360; v["startColorRed"] = 0.6; v["startColorGreen"] = 1;
        v["startColorBlue"] = 0.6; v["particleLifespan"] = 0.7; v["startParticleSize"] = 14;
        e.push_back({"time_back_hole", "time_back_hole.png", v});
    }
    {   // the daily reward collected: golden confetti raining from the top edge across the screen
        auto v = Base();
        // 270 with a variance of 25 covers 245 to 295, a narrow fan opposite to the base direction
        // of 90.
        v["maxParticles"] = 120; v["duration"] = 1.2; v["angle"] = 270; v["angleVariance"] = 25;
        // The wide horizontal variance spreads the starting points to 330 on either side, against
        // 4 in the base.
        v["speed"] = 120; v["speedVariance"] = 60; v["gravityy"] = -260; v["sourcePositionVariancex"] = 330;
        v["sourcePositionVariancey"] = 10; v["startColorRed"] = 1; v["startColorGreen"] = 0.85;
        // Green starts at 0.85 with a variance of 0.15, so it ranges from 0.7 to 1.
        v["startColorBlue"] = 0.3; v["startColorVarianceGreen"] = 0.15; v["startColorVarianceBlue"] = 0.3;
        // The coins end at 0.6 alpha and size 18, so they stay visible to the end instead of
        // fading to zero as in the base.
        v["finishColorAlpha"] = 0.6; v["startParticleSize"] = 26; v["finishParticleSize"] = 18;
        v["particleLifespan"] = 2.4; v["particleLifespanVariance"] = 0.5; v["rotationEnd"] = 540;
        // The one emitter that replaces the base destination blend value.
        v["blendFuncDestination"] = 771;
        e.push_back({"login_reward", "login_reward.png", v});
    }
    {   // stars bursting out of the opened treasure box
        auto v = Base();
        // A variance of 70 around 90 gives a fan from 20 to 160, so the stars leave upwards and
        // sideways but not down.
        v["maxParticles"] = 50; v["duration"] = 0.5; v["angle"] = 90; v["angleVariance"] = 70;
        v["speed"] = 260; v["speedVariance"] = 80; v["gravityy"] = -320; v["startColorBlue"] = 0.45;
        v["startColorGreen"] = 0.9; v["startParticleSize"] = 30; v["startParticleSizeVariance"] = 10;
        v["finishParticleSize"] = 10; v["particleLifespan"] = 1.1; v["particleLifespanVariance"] = 0.3;
        e.push_back({"login_reward_star", "login_reward_star.png", v});
    }
    return e;
}

}  // namespace

// Makes one job per emitter, which produces the plist and its texture together, plus one job for a
// texture that has no plist. Nothing is drawn until a job's function runs.
void AddParticleJobs(std::vector<Job>& jobs)
{
    for (const Emitter& em : Emitters()) {
        const std::string plist = "particle/" + em.name + ".plist", png = "particle/" + em.texture;
        // The emitter and both paths are captured by value. The loop variable refers into a
        // temporary vector that is gone by the time the job runs.
        jobs.push_back({plist, {plist, png}, [em, plist, png](OutputDir& out) {
                            PlistValue root = PlistValue::Dict();
                            for (const auto& kv : em.values) {
                                // These keys are written as integers and the rest as reals. The
                                // rfind at position 0 is a prefix test that catches both blendFunc
                                // keys. So maxParticles 24 becomes an integer element and speed
                                // 160 a real one.
                                const bool integer = kv.first == "maxParticles" || kv.first == "emitterType" ||
                                                     kv.first.rfind("blendFunc", 0) == 0;
                                root.Set(kv.first, integer ? PlistValue::Integer(static_cast<long long>(kv.second))
                                                           : PlistValue::Real(kv.second));
                            }
                            root.Set("textureFileName", PlistValue::String(em.texture));
                            // The texture is chosen by emitter name. A name not listed gets
                            // SoftStar, as result_star, win_star and login_reward_star do, so a
                            // new emitter needs an entry here only if it wants another drawing.
                            DrawFn tex = em.name == "flower_glow" ? DrawFn(Petal)
                                         : em.name == "login_reward" ? DrawFn(Coin)
                                         : em.name == "shield" || em.name == "time_back_hole" ? DrawFn(Dot)
                                                                                              : DrawFn(SoftStar);
                            // The plist is written only after its texture succeeded, so a failed
                            // image also skips the plist and fails the job.
                            return WriteImage(png, 32, 32, tex, out) && out.WriteFile(plist, WritePlist(root));
                        }});
    }
    // The flower effect of a prop use is built in code around this texture.
    jobs.push_back({"particle/falling_star.png", {"particle/falling_star.png"}, [](OutputDir& out) {
                        return WriteImage("particle/falling_star.png", 32, 32, SoftStar, out);
                    }});
}

}  // namespace assetgen
