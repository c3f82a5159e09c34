// Parses back every generated sheet, animation, particle file, font and sound
// the way the game's loaders read them.
#include "tests/assetgen/AssetFiles.h"
#include "tests/assetgen/PlistReader.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

using namespace assetgen_test;

namespace {

// Collects the integers found anywhere in a text, so the nested braces of a plist rectangle need
// no parsing of their own: "{{2,3},{40,50}}" gives 2, 3, 40, 50. A digit or minus sign extends the
// current number and any other character ends it. The result is always true, so callers go by what
// landed in `out`.
bool ParseInts(const std::string& s, std::vector<int>& out)
{
    out.clear();
    std::string num;
    // The added comma ends a number that runs up to the end of the text; without it, "12" alone
    // would give nothing.
    for (char c : s + ",") {
        if (c == '-' || (c >= '0' && c <= '9')) {
            num += c;
        } else if (!num.empty()) {
            out.push_back(std::stoi(num));
            num.clear();
        }
    }
    return true;
}

// One sprite as the sheet describes it: x, y is its corner in the texture, w and h its size before
// any rotation. ox, oy is the offset of the trimmed picture's centre from the centre of the
// untrimmed one, with y up. sx, sy, sw, sh is the trimmed rectangle within the untrimmed picture,
// measured from the top, and srcW, srcH is that picture's full size.
struct Frame {
    int x, y, w, h, ox, oy, sx, sy, sw, sh, srcW, srcH;
    bool rotated;
};

// A parsed sheet. The size is what the metadata claims, not what the picture has, and `texture` is
// a file name relative to the sheet's own directory.
struct Sheet {
    int width = 0, height = 0;
    std::string texture;
    std::map<std::string, Frame> frames;
};

// Reads one sheet through ParsePlist. It returns a value, so it cannot use ASSERT, which needs a
// void function; problems are recorded as non-fatal failures instead. A sheet without frames or
// metadata comes back empty, and callers that loop over its frames then check nothing more, but
// the test has already failed.
Sheet LoadSheet(const std::string& rel)
{
    Sheet sheet;
    PNode root;
    std::string err;
    const std::string xml = ReadAsset(rel);
    EXPECT_TRUE(ParsePlist(xml, root, err)) << rel << ": " << err;
    const PNode* frames = root.Find("frames");
    const PNode* meta = root.Find("metadata");
    if (!frames || !meta) {
        ADD_FAILURE() << rel << ": frames or metadata missing";
        return sheet;
    }
    EXPECT_EQ(meta->Find("format")->text, "2") << rel;
    std::vector<int> v;
    ParseInts(meta->Find("size")->text, v);
    // at() throws when the size holds fewer than two numbers, which gtest reports as a failure of
    // the running test.
    sheet.width = v.at(0);
    sheet.height = v.at(1);
    sheet.texture = meta->Find("textureFileName")->text;
    for (const auto& e : frames->dict) {
        // `v` is reused for every field, which works because ParseInts clears it first; each group
        // must be copied out before the next call.
        Frame f{};
        ParseInts(e.second.Find("frame")->text, v);
        f.x = v[0]; f.y = v[1]; f.w = v[2]; f.h = v[3];
        ParseInts(e.second.Find("offset")->text, v);
        f.ox = v[0]; f.oy = v[1];
        ParseInts(e.second.Find("sourceColorRect")->text, v);
        f.sx = v[0]; f.sy = v[1]; f.sw = v[2]; f.sh = v[3];
        ParseInts(e.second.Find("sourceSize")->text, v);
        f.srcW = v[0]; f.srcH = v[1];
        // A plist boolean is an element of its own, <true/> or <false/>, so the answer is in the
        // node's type and not in its text.
        f.rotated = e.second.Find("rotated")->type == "true";
        sheet.frames[e.first] = f;
    }
    return sheet;
}

const std::vector<std::string> kSheets = {"game/bubble.plist", "game/startLayer.plist", "game/game.plist",
                                          "game/game_up.plist", "game/game_down.plist", "game/property.plist",
                                          "game/dialog.plist"};

// Checks the numbers of each frame against each other, against the sheet's size and against the
// picture's real pixels. A wrong rectangle would otherwise only show as a shifted or cut sprite on
// screen.
TEST(SpriteSheets, FramesLieInsideTheirTextureAndMatchItsPixels)
{
    // Counted over all the sheets together: one rotated frame anywhere is enough for the check at
    // the end.
    int rotated = 0;
    for (const std::string& rel : kSheets) {
        SCOPED_TRACE(rel);
        const Sheet sheet = LoadSheet(rel);
        const std::string pngRel = (std::filesystem::path(rel).parent_path() / sheet.texture).string();
        Surface img = LoadImage(pngRel);
        ASSERT_TRUE(img) << pngRel;
        EXPECT_EQ(img->w, sheet.width);
        EXPECT_EQ(img->h, sheet.height);
        for (const auto& [name, f] : sheet.frames) {
            SCOPED_TRACE(name);
            // A rotated frame lies on its side in the texture, so its width and height there are
            // swapped: a 30 x 50 sprite takes up 50 x 30 pixels.
            const int tw = f.rotated ? f.h : f.w, th = f.rotated ? f.w : f.h;
            // These four are ASSERTs because the pixel loop below reads at these coordinates;
            // going on after a failure would read outside the picture.
            ASSERT_GE(f.x, 0);
            ASSERT_GE(f.y, 0);
            ASSERT_LE(f.x + tw, sheet.width);
            ASSERT_LE(f.y + th, sheet.height);
            EXPECT_EQ(f.sw, f.w);
            EXPECT_EQ(f.sh, f.h);
            EXPECT_LE(f.sx + f.sw, f.srcW);
            EXPECT_LE(f.sy + f.sh, f.srcH);
            // The offset is the trimmed centre minus the full centre, doubled on both sides so
            // that no half is lost to integer division. With a 100 x 80 source and a 60 x 40
            // rectangle at (10, 10): 2 * ox = 20 + 60 - 100 = -20, so ox is -10, and 2 * oy = 80 -
            // 20 - 40 = 20, so oy is 10, upwards. An odd difference fails, as no whole offset can
            // express it.
            EXPECT_EQ(2 * f.ox, 2 * f.sx + f.sw - f.srcW);
            EXPECT_EQ(2 * f.oy, f.srcH - 2 * f.sy - f.sh);
            // One pixel that is not fully transparent is enough; this catches rectangles that
            // point at an empty part of the texture.
            int visible = 0;
            for (int y = f.y; y < f.y + th; ++y)
                for (int x = f.x; x < f.x + tw; ++x)
                    visible += AlphaAt(img.get(), x, y) > 0;
            EXPECT_GT(visible, 0) << "frame shows nothing";
            rotated += f.rotated;
        }
    }
    EXPECT_GT(rotated, 0) << "no sheet exercises the rotated layout";
}

// Checks that names are present, nothing about their geometry. The fixed names are listed in the
// table and the numbered families are added by the loops below, so a new numbered sprite means
// changing a loop's range.
TEST(SpriteSheets, HoldTheFramesTheGameLooksUp)
{
    std::map<std::string, std::vector<std::string>> required = {
        {"game/bubble.plist", {"bubble_default.png", "bubble_rainbow.png", "bubble_stone.png", "bubble_ice.png",
                               "bubble_densefog.png", "bubble_curse.png", "bubble_curse_burst.png",
                               "bubble_shield.png", "bubble_time_num_5.png", "bubble_bomb.png",
                               "bubble_bomb_huohua.png", "boml_bubble_effec1.png", "bubble_thunder.png",
                               "bubble_thunder_overlay_01.png", "bubble_venom.png", "venom.png", "bubble_blast.png",
                               "bubble_blast_meng.png", "bubble_no.png", "deduction.png", "small_star.png"}},
        {"game/startLayer.plist", {"startLayer_progressBg.png", "startLayer_progressShow.png",
                                   "startLayer_progressTh1.png", "startLayer_start1.png", "startLayer_start2.png",
                                   "startLayer_light.png", "startLayer_cat.png", "startLayer_info_cn.png"}},
        {"game/game.plist", {"cat.png", "cat_default.png", "gameTopBackground.png", "starProgress.png",
                             "starProgressBackground.png", "game_star_1.png", "game_star_3.png",
                             "game_star_bg_1.png", "game_star_bg_3.png", "game_star_fen.png", "btn_pause_1.png",
                             "btn_pause_2.png", "property_help.png", "property_help1.png", "timer_backgournd.png",
                             "resultDialog_star.png", "resultDialog_star_bg.png"}},
        {"game/game_up.plist", {"cannon_up.png", "cannon_bs.png", "container_glow_1.png", "electric_fan.png",
                                "shield.png", "guardnet.png", "guardnet_venom1.png"}},
        {"game/game_down.plist", {"cannon2.png", "cannon.png", "container_1.png", "container_2.png",
                                  "container_3.png", "container_cover.png", "bumper_default.png", "bumper1.png",
                                  "bumper2.png", "bumper3.png"}},
        {"game/property.plist", {"bottomlayerback.png", "item_background.png", "item_lock.png", "item_useing.png",
                                 "+.png", "9white_block.png", "property_num_72.png"}},
        {"game/dialog.plist", {"dialogBackground.png", "dialog_title_bg.png", "dialog_left_sun.png"}},
    };
    for (int i = 1; i <= 8; ++i) {
        required["game/bubble.plist"].push_back("bubble_" + std::to_string(i) + ".png");
        required["game/bubble.plist"].push_back("bubble_symbol_" + std::to_string(i) + ".png");
    }
    for (int i = 0; i <= 9; ++i) {
        required["game/bubble.plist"].push_back("line_dot_" + std::to_string(i) + ".png");
        required["game/bubble.plist"].push_back("bubble_blast_num_" + std::to_string(i) + ".png");
        required["game/property.plist"].push_back("property_num_" + std::to_string(i) + ".png");
    }
    // The ids have gaps, so they are listed one by one rather than counted through.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 101, 102, 103, 104, 200})
        required["game/property.plist"].push_back("property_" + std::to_string(id) + ".png");
    for (int i = 1; i <= 4; ++i)
        required["game/bubble.plist"].push_back("bubble_mulitple_" + std::to_string(i) + ".png");
    for (const auto& [rel, names] : required) {
        const Sheet sheet = LoadSheet(rel);
        for (const std::string& n : names)
            EXPECT_TRUE(sheet.frames.count(n)) << rel << " lacks " << n;
    }
    // The eight bubble colours must be told apart at a glance: centre pixels differ.
    const Sheet bubbles = LoadSheet("game/bubble.plist");
    // The colours are read from the picture itself, since the sheet's data cannot show whether two
    // bubbles look alike.
    Surface img = LoadImage("game/" + bubbles.texture);
    ASSERT_TRUE(img);
    std::set<uint32_t> centres;
    for (int i = 1; i <= 8; ++i) {
        const Frame& f = bubbles.frames.at("bubble_" + std::to_string(i) + ".png");
        // The sample is taken 8 pixels right of and 8 below the frame's centre. `pitch` is the
        // length of a row in bytes, which may exceed width * 4, so rows must be stepped by it; the
        // 4 is the bytes per pixel.
        const uint8_t* p = static_cast<const uint8_t*>(img->pixels) + (f.y + f.h / 2 + 8) * img->pitch +
                           (f.x + f.w / 2 + 8) * 4;
        // Each channel is cut down to 8 bands of 32, so small differences within a band do not
        // count as another colour: (200, 90, 30) and (210, 80, 20) both become (6, 2, 0). Two
        // bubbles with the same three bands leave fewer than 8 entries in the set.
        centres.insert((p[0] / 32u) << 16 | (p[1] / 32u) << 8 | (p[2] / 32u));
    }
    EXPECT_EQ(centres.size(), 8u);
}

// For each animation file, gathers the frames of the sheets it names and requires every frame of
// the expected animations to be among them. Animations in the file but not in this table are not
// looked at.
TEST(Animations, EveryFrameIsInTheSheetsTheFileNames)
{
    const std::map<std::string, std::vector<std::string>> expected = {
        {"game/anim/bubble_animations.plist", {"thunder_bubble_effect", "thunder_bubble_effect2",
                                               "bubble_bomb_effect", "venom_bubble_effect", "bubble_ice_hide_effect"}},
        {"game/anim/cat_animations.plist", {"cat_anim_effect", "cat_effect", "result_cat_success_effect",
                                            "result_cat_lost_effect"}},
        {"game/anim/container_animations.plist", {"container_glow_effect", "bumper_effect_1", "bumper_effect_2",
                                                  "bumper_effect_3"}},
        {"game/anim/property_effect_animations.plist", {"electric_fan_effect", "guardnet_effect",
                                                        "guardnet_venom_effect"}},
        {"game/anim/progress_th_animations.plist", {"progress_th_effect"}},
    };
    for (const auto& [rel, names] : expected) {
        SCOPED_TRACE(rel);
        PNode root;
        std::string err;
        ASSERT_TRUE(ParsePlist(ReadAsset(rel), root, err)) << err;
        const PNode* props = root.Find("properties");
        ASSERT_TRUE(props);
        EXPECT_EQ(props->Find("format")->text, "1");
        // The union of all the sheets listed by this file, so an animation may mix frames from
        // several of them. A frame that exists only in an unlisted sheet counts as missing. The
        // listed paths are taken from the asset root, not from the animation file's directory.
        std::set<std::string> frames;
        for (const PNode& s : props->Find("spritesheets")->array)
            for (const auto& f : LoadSheet(s.text).frames)
                frames.insert(f.first);
        const PNode* anims = root.Find("animations");
        ASSERT_TRUE(anims);
        for (const std::string& n : names) {
            const PNode* a = anims->Find(n);
            ASSERT_TRUE(a) << n;
            EXPECT_GT(std::stod(a->Find("delay")->text), 0.0) << n;
            // An empty list would pass the loop below without a single check.
            ASSERT_FALSE(a->Find("frames")->array.empty()) << n;
            for (const PNode& f : a->Find("frames")->array)
                EXPECT_TRUE(frames.count(f.text)) << n << " uses missing frame " << f.text;
        }
    }
}

// Looks at presence rather than values: each key must exist in each emitter, whichever emitter
// type it uses.
TEST(Particles, EmittersCarryEveryKeyAndATextureBesideThem)
{
    const std::vector<std::string> keys = {
        "maxParticles", "angle", "angleVariance", "duration", "blendFuncSource", "blendFuncDestination",
        "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "startColorVarianceRed",
        "finishColorRed", "finishColorAlpha", "finishColorVarianceAlpha", "startParticleSize",
        "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance", "sourcePositionx",
        "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey", "rotationStart", "rotationEnd",
        "rotationStartVariance", "rotationEndVariance", "emitterType", "gravityx", "gravityy", "speed",
        "speedVariance", "radialAcceleration", "tangentialAcceleration", "maxRadius", "maxRadiusVariance",
        "minRadius", "rotatePerSecond", "rotatePerSecondVariance", "particleLifespan", "particleLifespanVariance",
        "textureFileName"};
    for (const char* name : {"flower_glow", "result_star", "shield", "time_back_hole", "win_star"}) {
        const std::string rel = std::string("particle/") + name + ".plist";
        SCOPED_TRACE(rel);
        PNode root;
        std::string err;
        ASSERT_TRUE(ParsePlist(ReadAsset(rel), root, err)) << err;
        for (const std::string& k : keys)
            EXPECT_TRUE(root.Find(k)) << k;
        EXPECT_EQ(root.Find("maxParticles")->type, "integer");
        // The texture is named in the plist and loaded as a separate picture from the same
        // directory.
        EXPECT_TRUE(LoadImage("particle/" + root.Find("textureFileName")->text));
    }
    // This picture has no emitter in the list above, so it is checked by itself.
    EXPECT_TRUE(LoadImage("particle/falling_star.png"));
}

// Reads the text form of a BMFont file line by line, then checks the glyphs against the page
// picture and against the characters listed for each font.
TEST(BitmapFonts, CharsFitThePageAndCoverTheTextsShown)
{
    const std::map<std::string, std::string> fonts = {
        {"fnt/game_number.fnt", "0123456789"}, {"fnt/bubbleScore.fnt", "0123456789+"},
        {"fnt/notice.fnt", "0123456789ABCxyz"}, {"fnt/dialog_title_number.fnt", "0123456789l "},
        {"fnt/vacant_world.fnt", "0123456789"}};
    for (const auto& [rel, needed] : fonts) {
        SCOPED_TRACE(rel);
        const std::string text = ReadAsset(rel);
        ASSERT_FALSE(text.empty());
        // The starting values make a missing line fail later: a lineHeight or base of 0 is
        // rejected, and a count of -1 can never equal a number of glyphs.
        int scaleW = 0, scaleH = 0, lineHeight = 0, base = 0, count = -1;
        char file[128] = {0};
        // A set, so an id given twice is held once and the declared count no longer matches.
        std::set<int> ids;
        std::istringstream in(text);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line.rfind("info face=", 0), 0u);
        while (std::getline(in, line)) {
            // sscanf returns how many fields it converted, so a line counts as this kind only when
            // all of them were read. Lines that fit none of the patterns are passed over; a
            // malformed char line therefore shows up as a wrong count or a missing character. The
            // common line has to come before the chars, because their bounds are checked against
            // its sizes.
            if (std::sscanf(line.c_str(), "common lineHeight=%d base=%d scaleW=%d scaleH=%d", &lineHeight, &base,
                            &scaleW, &scaleH) == 4)
                continue;
            // The limit of 127 leaves room for the terminating zero in the 128-byte buffer.
            if (std::sscanf(line.c_str(), "page id=0 file=\"%127[^\"]\"", file) == 1)
                continue;
            if (std::sscanf(line.c_str(), "chars count=%d", &count) == 1)
                continue;
            int id, x, y, w, h, xo, yo, xa;
            if (std::sscanf(line.c_str(), "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d",
                            &id, &x, &y, &w, &h, &xo, &yo, &xa) == 8) {
                ids.insert(id);
                EXPECT_LE(x + w, scaleW) << "char " << id;
                EXPECT_LE(y + h, scaleH) << "char " << id;
                // A glyph such as the space may have an empty picture, but it must still move the
                // pen forward.
                EXPECT_GT(xa, 0) << "char " << id;
            }
        }
        EXPECT_GT(lineHeight, 0);
        EXPECT_GT(base, 0);
        EXPECT_LE(base, lineHeight);
        EXPECT_EQ(count, static_cast<int>(ids.size()));
        for (char c : needed)
            EXPECT_TRUE(ids.count(static_cast<unsigned char>(c))) << "missing '" << c << "'";
        Surface page = LoadImage((std::filesystem::path(rel).parent_path() / file).string());
        ASSERT_TRUE(page) << file;
        EXPECT_EQ(page->w, scaleW);
        EXPECT_EQ(page->h, scaleH);
    }
}

// MPEG-1 Layer III frame header at `at`: sync, layer, 44.1 kHz.
bool IsMp3Frame(const std::string& d, size_t at, int& kbps)
{
    if (at + 4 > d.size())
        return false;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(d[at + i]); };
    // The mask ignores the lowest bit, which only says whether a checksum follows the header, so
    // both 0xFA and 0xFB are accepted.
    if (b(0) != 0xFF || (b(1) & 0xFE) != 0xFA)
        return false;
    // Layer III bit rates by the header's four-bit index. The zeros at both ends stand for the
    // free format and the forbidden index, and the return below rejects both. A third byte of 0x90
    // has index 9, which is 128 kbps, and rate bits 0, which is 44.1 kHz.
    static const int kRates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    kbps = kRates[b(2) >> 4];
    return ((b(2) >> 2) & 3) == 0 && kbps > 0;
}

TEST(Sounds, EveryTableEntryIsAPlayableMp3)
{
    std::vector<std::string> files = {
        "level", "game", "dialog_in", "dialog_out", "button", "unhit_bubble", "hit_wall", "shoot_bubble",
        "exchange_bubble", "hit_ice", "uing_heart", "hit_venombubble", "hit_icebubble", "bomb_bubble",
        "thunder_bubble", "fanner", "guardnet", "blast_bubble", "hair_ball_in", "hair_ball_out", "click_property",
        "uplock_level", "unpassLevel", "success", "failure", "get_star", "last_bubble", "using_shield", "ready", "go",
        "readygo", "hair_ball", "bubble_fall"};
    for (int i = 1; i <= 7; ++i)
        files.push_back("hit_bubble_" + std::to_string(i));
    for (int i = 1; i <= 3; ++i)
        files.push_back("light_star" + std::to_string(i));
    size_t total = 0;
    for (const std::string& f : files) {
        const std::string rel = "music/" + f + ".mp3";
        const std::string d = ReadAsset(rel);
        ASSERT_FALSE(d.empty()) << rel;
        total += d.size();
        int kbps = 0, frames = 0;
        // Walk the frame chain: every header must lead to the next one.
        size_t at = 0;
        while (at < d.size() && IsMp3Frame(d, at, kbps)) {
            const bool padded = (static_cast<unsigned char>(d[at + 2]) >> 1) & 1;
            // A frame holds 1152 samples, which makes 144 * bit rate / sample rate bytes, rounded
            // down, plus one when padded. At 128 kbps that is 18432000 / 44100 = 417 bytes, or 418
            // with padding.
            at += 144000 * static_cast<size_t>(kbps) / 44100 + (padded ? 1 : 0);
            ++frames;
        }
        // Only an exact landing on the end passes. A tag before the first frame or bytes after the
        // last stop the walk short, and a cut-off last frame carries it past the end.
        EXPECT_EQ(at, d.size()) << rel << ": frame chain broken after " << frames << " frames";
        EXPECT_GT(frames, 3) << rel;
    }
    // An upper limit of 3 MiB for all the listed sounds together.
    EXPECT_LT(total, 3u * 1024 * 1024);
}

// Runs a few generator jobs afresh in a temporary directory and compares every output byte for
// byte, so anything that varies between runs, such as a time stamp or an unseeded random number,
// makes it fail.
TEST(Generator, SameSourcesGiveTheSameBytes)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("assetgen_repro_" + std::to_string(::getpid()));
    assetgen::OutputDir out(dir.string(), ImageKey());
#ifdef BUBBLES_ASSETS_MADE_ELSEWHERE
    const fs::path dir2 = dir.string() + "_again";
    assetgen::OutputDir again(dir2.string(), ImageKey());
#endif
    for (const assetgen::Job& job : assetgen::AllJobs()) {
        // One job each for a sheet, a font, a sound and an animation file; the others are skipped.
        // The names must match the job table exactly.
        if (job.name != "game/bubble.plist" && job.name != "fnt/bubbleScore.fnt" &&
            job.name != "music/hit_bubble_3.mp3" && job.name != "game/anim/cat_animations.plist")
            continue;
        ASSERT_TRUE(job.run(out)) << job.name;
#ifdef BUBBLES_ASSETS_MADE_ELSEWHERE
        // The build's copy was made by another processor's tools, whose cairo,
        // pixman and LAME builds round pixels and samples their own way (a
        // phone gets the desktop's files): here the same job run again on this
        // processor must give the same bytes.
        ASSERT_TRUE(job.run(again)) << job.name;
#endif
        // A job may write several files, and each is compared. Output paths are relative, so the
        // same name finds the file here and among the built assets.
        for (const std::string& f : job.outputs) {
            std::string fresh;
            ASSERT_TRUE(ReadAll((dir / f).string(), fresh)) << f;
#ifdef BUBBLES_ASSETS_MADE_ELSEWHERE
            std::string second;
            ASSERT_TRUE(ReadAll((dir2 / f).string(), second)) << f;
            EXPECT_TRUE(fresh == second) << f << " differs between two runs";
#else
            // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not two whole
            // binary files.
            EXPECT_TRUE(fresh == ReadAsset(f)) << f << " differs from the build's copy";
#endif
        }
    }
    EXPECT_TRUE(out.Errors().empty());
    fs::remove_all(dir);
#ifdef BUBBLES_ASSETS_MADE_ELSEWHERE
    fs::remove_all(dir2);
#endif
}

}  // namespace
