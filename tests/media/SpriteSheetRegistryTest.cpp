// The data model's registry of loaded sprite sheets.
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "media/DataModel.h"

namespace {

class SheetRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::resetInstance();
        eng::FileUtils::resetInstance();
        eng::FileUtils::getInstance()->setSearchPaths({std::string(BUBBLES_ASSET_DIR) + "/"});
        eng::TextureCache::setImageUnscramble(true);
        std::string error;
        eng::Director::getInstance()->setBackend(eng::HeadlessBackend::create(640, 960, "", error));
        eng::SpriteFrameCache::resetInstance();
        DataModel::ResetForTest();
        eng::SetLogQuiet(true);
    }
    void TearDown() override {
        DataModel::ResetForTest();
        eng::SpriteFrameCache::resetInstance();
        eng::TextureCache::resetInstance();
        eng::TextureCache::setImageUnscramble(false);
        eng::Director::resetInstance();
        eng::SetLogQuiet(false);
    }
    static constexpr const char* kSheet = "game/startLayer.plist";
    static constexpr const char* kFrame = "startLayer_start1.png";
};

TEST_F(SheetRegistry, ASheetIsAddedToTheFrameCacheOnlyOnce) {
    DataModel* model = DataModel::sharedDataModel();
    auto* frames = eng::SpriteFrameCache::getInstance();
    EXPECT_FALSE(model->CheckResourceLoad(kSheet));
    model->LoadPlist(kSheet);
    ASSERT_TRUE(frames->hasSpriteFrame(kFrame));
    EXPECT_TRUE(model->CheckResourceLoad(kSheet));

    // Registered: a second load does not go back to the file (the cache
    // itself would load it again after its frames were removed).
    frames->removeSpriteFramesFromFile(kSheet);
    model->LoadPlist(kSheet);
    EXPECT_FALSE(frames->hasSpriteFrame(kFrame));

    // Forgotten as well (as the tutorial does when it unloads its sheet): loaded again.
    model->RemoveResource(kSheet);
    EXPECT_FALSE(model->CheckResourceLoad(kSheet));
    model->LoadPlist(kSheet);
    EXPECT_TRUE(frames->hasSpriteFrame(kFrame));
}

TEST_F(SheetRegistry, ASheetThatFailsToLoadIsNotRegistered) {
    DataModel* model = DataModel::sharedDataModel();
    model->LoadPlist("game/no_such_sheet.plist");
    EXPECT_FALSE(model->CheckResourceLoad("game/no_such_sheet.plist"));
    model->LoadResource("game/registered_by_hand.plist");
    EXPECT_TRUE(model->CheckResourceLoad("game/registered_by_hand.plist"));
    EXPECT_FALSE(model->CheckResourceLoad(nullptr));

    // The registry keeps its own copy of the name, not the caller's buffer.
    char name[] = "game/from_a_buffer.plist";
    model->LoadResource(name);
    name[0] = 'X';
    EXPECT_TRUE(model->CheckResourceLoad("game/from_a_buffer.plist"));
}

}  // namespace
