// Animation files: one table of every named frame animation, grouped by the
// file the game loads, each naming the sheets its frames live in.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/Plist.h"

#include <cstdio>

namespace assetgen {

namespace {

// One delay holds for the whole animation, so a frame that should stay longer, or come back, is
// listed again in `frames`. The list order is the order written to the file.
struct Animation {
    std::string name;
    double delay;  // seconds per frame
    std::vector<std::string> frames;
};

// `path` serves as the job's name, its declared output and the place written to, so the three
// cannot drift apart.
struct AnimationFile {
    std::string path;
    std::vector<std::string> sheets;
    std::vector<Animation> animations;
};

// Numbering starts at 1 and includes `count`: Frames("cat_idle_", 6) runs from cat_idle_1.png to
// cat_idle_6.png. Any separator must be part of the stem, and a count of zero gives an empty list.
std::vector<std::string> Frames(const std::string& stem, int count)
{
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(FrameName(stem, i));
    return out;
}

std::vector<AnimationFile> Files()
{
    // These names are built by hand because they carry a two-digit number, as in
    // bubble_thunder_overlay_01.png, while FrameName does not pad.
    std::vector<std::string> thunderHide;
    for (int i = 1; i <= kThunderHideFrames; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "bubble_thunder_overlay_%02d.png", i);
        thunderHide.push_back(name);
    }
    std::vector<Animation> bumpers;
    for (int l = 1; l <= 3; ++l) {
        // For l = 2 this gives bumper_effect_2_1.png to bumper_effect_2_4.png and then
        // bumper2.png: five frames at 0.05 seconds, a quarter of a second in all.
        std::vector<std::string> f = Frames("bumper_effect_" + std::to_string(l) + "_", kBumperEffectFrames);
        f.push_back(FrameName("bumper", l));  // settles back on the bumper's face
        bumpers.push_back({"bumper_effect_" + std::to_string(l), 0.05, f});
    }
    std::vector<Animation> containers = bumpers;
    containers.push_back({"container_glow_effect", 0.07, Frames("container_glow_", kContainerGlowFrames)});

    std::vector<std::string> idle = Frames("cat_idle_", kCatIdleFrames);
    return {
        {"game/anim/bubble_animations.plist",
         {"game/bubble.plist"},
         {{"thunder_bubble_effect", 0.08, Frames("bubble_thunder_", kThunderFrames)},
          {"thunder_bubble_effect2", 0.05, thunderHide},
          {"bubble_bomb_effect", 0.06, Frames("boml_bubble_effec", kBombFrames)},
          {"venom_bubble_effect", 0.15, Frames("bubble_venom_", kVenomFrames)},
          {"bubble_ice_hide_effect", 0.06, Frames("bubble_ice_hide_", kIceHideFrames)}}},
        {"game/anim/cat_animations.plist",
         {"game/game.plist"},
         {{"cat_anim_effect", 0.16, idle},
          {"cat_effect", 0.07, Frames("cat_shot_", kCatShotFrames)},
          {"result_cat_success_effect", 0.12, Frames("cat_win_", kCatWinFrames)},
          {"result_cat_lost_effect", 0.2, Frames("cat_lost_", kCatLostFrames)}}},
        {"game/anim/container_animations.plist", {"game/game_up.plist", "game/game_down.plist"}, containers},
        {"game/anim/property_effect_animations.plist",
         {"game/game_up.plist"},
         {{"electric_fan_effect", 0.06, [] {
               // The lambda is called on the spot, so the repeated list can be built inside the
               // table. Three turns of six frames make 18 entries, or 1.08 seconds at 0.06 each.
               std::vector<std::string> f;
               for (int r = 0; r < 3; ++r)  // three turns of the blades
                   for (const auto& n : Frames("electric_fan_", kFanFrames))
                       f.push_back(n);
               return f;
           }()},
          {"guardnet_effect", 0.15, Frames("guardnet_", kNetFrames)},
          {"guardnet_venom_effect", 0.06, Frames("guardnet_venom", kNetVenomFrames)}}},
        {"game/anim/progress_th_animations.plist",
         {"game/startLayer.plist"},
         {{"progress_th_effect", 0.1, Frames("startLayer_progressTh", kProgressThumbFrames)}}},
        // A gate's padlock springs open and bursts in sparks.
        {"game/anim/unlock_animations.plist",
         {"map/level.plist"},
         {{"unlock_effect", 0.08, Frames("unlock_effect_", kUnlockEffectFrames)}}},
        // The daily reward's treasure box: it shakes twice on its rest frame, then the lid flies open.
        {"game/anim/gift_animations.plist",
         {"game/gifts.plist"},
         {{"login_reward_box", 0.09, [] {
               // The full sequence is 3 1 3 2 3 1 3 2 3 4 5 6: twelve entries, 1.08 seconds at
               // 0.09 each.
               std::vector<std::string> f;
               for (int shake = 0; shake < 2; ++shake)
                   for (int n : {3, 1, 3, 2})
                       f.push_back(FrameName("login_reward_box", n));
               // Starting from 3 again brings the box back to rest between the last shake and the
               // opening.
               for (int n : {3, 4, 5, 6})
                   f.push_back(FrameName("login_reward_box", n));
               return f;
           }()}}},
    };
}

}  // namespace

// Appends one job per table entry and writes nothing itself; the property list is built only when
// a job runs.
void AddAnimationJobs(std::vector<Job>& jobs)
{
    for (const AnimationFile& file : Files()) {
        // The entry is captured by value because the table is a temporary that is gone once this
        // loop ends, while the jobs run later. A reference capture would dangle.
        jobs.push_back({file.path, {file.path}, [file](OutputDir& out) {
                            PlistValue root = PlistValue::Dict();
                            // Set hands back a reference to the stored child, which is then filled
                            // in place. Each child is finished before its parent receives another
                            // entry, so no reference is used after a sibling has been added; keep
                            // that order when adding keys.
                            PlistValue& anims = root.Set("animations", PlistValue::Dict());
                            for (const Animation& a : file.animations) {
                                PlistValue& d = anims.Set(a.name, PlistValue::Dict());
                                d.Set("delay", PlistValue::Real(a.delay));
                                PlistValue& frames = d.Set("frames", PlistValue::Array());
                                for (const std::string& f : a.frames)
                                    frames.Push(PlistValue::String(f));
                            }
                            PlistValue& props = root.Set("properties", PlistValue::Dict());
                            props.Set("format", PlistValue::Integer(1));
                            PlistValue& sheets = props.Set("spritesheets", PlistValue::Array());
                            for (const std::string& s : file.sheets)
                                sheets.Push(PlistValue::String(s));
                            // The result of the write becomes the result of the job.
                            return out.WriteFile(file.path, WritePlist(root));
                        }});
    }
}

}  // namespace assetgen
