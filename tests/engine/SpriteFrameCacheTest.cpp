// Atlases and animations from property lists: geometry of rotated and
// trimmed frames, where their pixels land, and broken sheets.
#include <filesystem>

#include "engine/Plist.h"
#include "engine/Sprite.h"
#include "tests/engine/RenderFixture.h"

using namespace eng;
using rendertest::Rgba;

namespace {

// Builds a small atlas and its property lists on disk, loads them through the frame and animation
// caches, and checks both the parsed geometry and the drawn pixels. SetUp writes the shared sheet,
// but each test loads it itself, directly or through an animation file. Pictures are defined with
// y down, as in the image file, while drawn results are sampled with y up. Four distinct colours
// in the arrow make a wrong turn or mirroring visible.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kClear{0, 0, 0, 0};

// The upright 20x10 "arrow": red top-left, green top-right, blue bottom-left, white bottom-right.
Rgba Arrow(int x, int y) {
    // Here y counts down from the top, so (12, 2) is in the top right quarter and gives green.
    bool left = x < 10, top = y < 5;
    if (top) return left ? kRed : kGreen;
    return left ? kBlue : kWhite;
}

// The body is inserted as it stands, so it must already be well-formed XML.
std::string Plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// Each channel may differ by up to 8, which leaves room for rounding while drawing. Alpha is not
// compared.
bool Near(const Rgba& p, const Rgba& q) {
    return std::abs(p.r - q.r) <= 8 && std::abs(p.g - q.g) <= 8 && std::abs(p.b - q.b) <= 8;
}

}  // namespace

class SpriteFrameCacheTest : public rendertest::RenderFixture {
protected:
    // The base fixture is set up first, and the folder must exist before the files are written
    // into it. The sheet names atlas.png without a folder, so the two files sit side by side.
    void SetUp() override {
        RenderFixture::SetUp();
        std::filesystem::create_directories(dir_.file("sheets"));
        // 64x64 atlas: the arrow stored turned clockwise at (30,5) (10 wide, 20
        // high), a green 8x6 trimmed frame at (2,40).
        SDL_Surface* atlas = rendertest::MakeSurface(64, 64, [](int x, int y) {
            // The stored block is 10 wide and 20 high, while the sheet lists the frame as {20,10}:
            // for a rotated frame the size is given upright.
            if (x >= 30 && x < 40 && y >= 5 && y < 25) {
                // For example, the stored top right pixel (39, 5) has qx 9 and qy 0, giving
                // Arrow(0, 0), the red top left corner. That is what a clockwise turn does.
                int qx = x - 30, qy = y - 5;
                return Arrow(qy, 10 - 1 - qx);  // stored (qx,qy) shows upright (qy, h-1-qx)
            }
            if (x >= 2 && x < 10 && y >= 40 && y < 46) return kGreen;
            return kClear;
        });
        ASSERT_TRUE(rendertest::SavePng(atlas, dir_.file("sheets/atlas.png"), true));
        SDL_FreeSurface(atlas);
        // Two entries are good and two are broken on purpose: outside.png ends at 60 + 8 = 68 in a
        // 64-pixel atlas, and garbled.png has only half a rectangle. The trimmed frame's offset
        // agrees with its source rectangle: its centre (13, 10) lies 3 right of and 2 below the
        // centre (10, 8) of the 20x16 original, hence {3,-2} with y up.
        ASSERT_TRUE(testsupport::WriteFile(dir_.file("sheets/atlas.plist"), Plist(R"(<dict>
  <key>frames</key><dict>
    <key>arrow.png</key><dict>
      <key>frame</key><string>{{30,5},{20,10}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{20,10}}</string>
      <key>sourceSize</key><string>{20,10}</string>
    </dict>
    <key>trim.png</key><dict>
      <key>frame</key><string>{{2,40},{8,6}}</string>
      <key>offset</key><string>{3,-2}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{9,7},{8,6}}</string>
      <key>sourceSize</key><string>{20,16}</string>
    </dict>
    <key>outside.png</key><dict>
      <key>frame</key><string>{{60,60},{8,8}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{8,8}</string>
    </dict>
    <key>garbled.png</key><dict><key>frame</key><string>{{1,2}}</string></dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>size</key><string>{64,64}</string>
    <key>textureFileName</key><string>atlas.png</string>
  </dict>
</dict>)")));
    }
};

TEST_F(SpriteFrameCacheTest, ReadsRotatedAndTrimmedFramesAndSkipsBrokenOnes) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Loading succeeds even though two entries are unusable; bad frames are skipped and logged one
    // by one without rejecting the sheet.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheets/atlas.plist")) << allLog();
    SpriteFrame* arrow = cache->getSpriteFrameByName("arrow.png");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->isRotated());
    EXPECT_EQ(arrow->getRect(), Rect(30, 5, 20, 10));
    EXPECT_EQ(arrow->getOriginalSize(), Size(20, 10));
    SpriteFrame* trim = cache->getSpriteFrameByName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_FALSE(trim->isRotated());
    EXPECT_EQ(trim->getOffset(), Vec2(3, -2));
    EXPECT_EQ(trim->getOriginalSize(), Size(20, 16));
    // Frames from one sheet share a single texture object, so the pointers are compared, not the
    // contents.
    EXPECT_EQ(trim->getTexture(), arrow->getTexture());

    EXPECT_FALSE(cache->hasSpriteFrame("outside.png"));
    EXPECT_TRUE(logged("outside.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("garbled.png"));
    EXPECT_TRUE(logged("garbled.png"));

    // The sheet is removed by the same path it was loaded with. Looking the arrow up again after
    // the reload matters, because a sheet still marked as loaded could report success without
    // bringing its frames back.
    cache->removeSpriteFramesFromFile("sheets/atlas.plist");
    EXPECT_FALSE(cache->hasSpriteFrame("arrow.png"));
    EXPECT_TRUE(cache->addSpriteFramesWithFile("sheets/atlas.plist"));  // loads again after removal
    EXPECT_TRUE(cache->hasSpriteFrame("arrow.png"));
}

TEST_F(SpriteFrameCacheTest, RotatedFrameIsDrawnUpright) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/atlas.plist"));
    // The renderer has two ways to draw, and both must undo the rotation identically. Each pass
    // starts from a black frame, so pixels left by the first cannot satisfy the second.
    for (int path = 0; path < 2; ++path) {
        SCOPED_TRACE(path == 0 ? "fast path" : "general path");
        renderer_->setFastPathEnabled(path == 0);
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        Sprite* s = Sprite::createWithSpriteFrameName("arrow.png");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), Size(20, 10));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(100, 100);  // covers x 100..120, y 100..110 (y up)
        s->visit(renderer_, AffineTransform::identity());
        // The this-> is needed because the new variable hides the method of the same name within
        // its own initializer.
        auto shot = this->shot();
        EXPECT_TRUE(Near(shot.up(102, 108), kRed));
        EXPECT_TRUE(Near(shot.up(117, 108), kGreen));
        EXPECT_TRUE(Near(shot.up(102, 101), kBlue));
        EXPECT_TRUE(Near(shot.up(117, 101), kWhite));
        // This point is 2 above the sprite's top edge at y 110. An arrow drawn as stored, 10 wide
        // and 20 high, would cover it.
        EXPECT_TRUE(Near(shot.up(102, 112), Rgba{0, 0, 0, 255}));
    }
}

TEST_F(SpriteFrameCacheTest, TrimmedFrameSitsAtItsOffsetInsideTheOriginalSize) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/atlas.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(s, nullptr);
    // The size is that of the untrimmed picture, so anchors and layout do not depend on how much
    // the packer cut away.
    EXPECT_EQ(s->getContentSize(), Size(20, 16));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(200, 200);
    // Centre of the untrimmed box (210, 208) plus the offset (3, -2): the
    // 8x6 green block spans x 209..217, y 203..209.
    for (int flip = 0; flip < 2; ++flip) {
        s->setFlipX(flip == 1);
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        s->visit(renderer_, AffineTransform::identity());
        auto shot = this->shot();
        // The box spans x 200 to 220, so mirroring turns 209..217 into 203..211, and the new left
        // edge is 220 - 17 = 203.
        int x0 = flip ? 220 - 17 : 209;  // flipping mirrors the offset too: 203..211
        // Two probes lie inside opposite corners of the block and three lie just beyond its left,
        // right and top edges, so a shift of a single pixel in any direction fails.
        EXPECT_TRUE(Near(shot.up(x0, 203), kGreen)) << "flip " << flip;
        EXPECT_TRUE(Near(shot.up(x0 + 7, 208), kGreen)) << "flip " << flip;
        EXPECT_TRUE(Near(shot.up(x0 - 1, 205), Rgba{0, 0, 0, 255})) << "flip " << flip;
        EXPECT_TRUE(Near(shot.up(x0 + 8, 205), Rgba{0, 0, 0, 255})) << "flip " << flip;
        EXPECT_TRUE(Near(shot.up(x0 + 3, 209), Rgba{0, 0, 0, 255})) << "flip " << flip;
    }
}

TEST_F(SpriteFrameCacheTest, SheetsThatCannotBeUsedAreReported) {
    // This sheet is well formed and of a supported format, but its image is never written, so only
    // the texture load can fail.
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("sheets/lost.plist"),
                                       Plist("<dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
                                             "<integer>2</integer><key>textureFileName</key><string>lost.png</string>"
                                             "</dict></dict>")));
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("sheets/future.plist"),
                                       Plist("<dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
                                             "<integer>9</integer></dict></dict>")));
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("sheets/notxml.plist"), "frames = {}"));
    // Each sheet is paired with text the log must contain, so that a failure names its cause: the
    // missing image, the format number, or the file and line of the parse error. The last sheet is
    // never created.
    const std::pair<const char*, const char*> cases[] = {{"sheets/lost.plist", "lost.png"},
                                                         {"sheets/future.plist", "format 9"},
                                                         {"sheets/notxml.plist", "notxml.plist:1"},
                                                         {"sheets/none.plist", "none.plist"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Cleared for each case so that a message from an earlier sheet cannot satisfy the check.
        log_.clear();
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.first));
        EXPECT_TRUE(logged(c.second)) << allLog();
    }
}

TEST_F(SpriteFrameCacheTest, AnimationsLoadTheirSheetsAndSkipUnknownFrames) {
    // The atlas is not loaded by the test; the animation file names it and must bring it in. It is
    // listed without a folder, so it has to be found next to the animation file in sheets.
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("sheets/anims.plist"), Plist(R"(<dict>
  <key>animations</key><dict>
    <key>blink</key><dict>
      <key>delay</key><real>0.2</real>
      <key>frames</key><array><string>arrow.png</string><string>nope.png</string><string>trim.png</string></array>
    </dict>
    <key>empty</key><dict>
      <key>delay</key><real>0.1</real>
      <key>frames</key><array><string>nope.png</string></array>
    </dict>
  </dict>
  <key>properties</key><dict>
    <key>format</key><integer>1</integer>
    <key>spritesheets</key><array><string>atlas.plist</string></array>
  </dict>
</dict>)")));
    AnimationCache* cache = AnimationCache::getInstance();
    ASSERT_TRUE(cache->addAnimationsWithFile("sheets/anims.plist")) << allLog();
    Animation* blink = cache->animationByName("blink");
    ASSERT_NE(blink, nullptr);
    // The unknown middle frame is dropped and the other two keep their order.
    ASSERT_EQ(blink->getFrames().size(), 2u);
    EXPECT_EQ(blink->getFrames()[0], SpriteFrameCache::getInstance()->getSpriteFrameByName("arrow.png"));
    EXPECT_EQ(blink->getFrames()[1], SpriteFrameCache::getInstance()->getSpriteFrameByName("trim.png"));
    EXPECT_FLOAT_EQ(blink->getDelayPerUnit(), 0.2f);
    // Only frames that were found count towards the length: 2 * 0.2 = 0.4 s, not 0.6.
    EXPECT_FLOAT_EQ(blink->getDuration(), 0.4f);
    EXPECT_TRUE(logged("nope.png"));
    // With its single frame unknown, this animation has nothing to show and is not registered at
    // all.
    EXPECT_EQ(cache->animationByName("empty"), nullptr);

    // The animation keeps its frames alive after the sheet is dropped.
    SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    EXPECT_EQ(blink->getFrames()[0]->getRect(), Rect(30, 5, 20, 10));
}
