// The colour-indexed image tables, and that the sprite sheets hold every frame they name.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ImageTables.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the two colour-to-file-name lookups at their edges, then looks up each non-empty name of
// both tables in the joined text of the .plist files below the asset directory.
TEST(ImageTables, NamesByColour) {
    EXPECT_STREQ(BubbleImageName(0), "bubble_default.png");
    EXPECT_STREQ(BubbleImageName(4), "bubble_4.png");
    EXPECT_STREQ(BubbleImageName(9), "") << "colour 9 (any) has no image";
    EXPECT_STREQ(LineDotImageName(0), "line_dot_0.png");
    EXPECT_STREQ(LineDotImageName(9), "line_dot_9.png");
    for (int bad : {-1, 10, 100}) {
        EXPECT_STREQ(BubbleImageName(bad), "");
        EXPECT_STREQ(LineDotImageName(bad), "");
    }
}

TEST(ImageTables, EveryNamedFrameIsInASpriteSheet) {
    std::string sheets;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(BUBBLES_ASSET_DIR))
        if (entry.path().extension() == ".plist") sheets += testsupport::ReadFile(entry.path().string());
    // With no sheet text every lookup below would fail, so the test stops here with one failure.
    ASSERT_FALSE(sheets.empty());
    for (size_t i = 0; i < kBubbleImageCount; ++i) {
        for (const char* name : {kBubbleImageNames[i], kLineDotImageNames[i]}) {
            // An empty name marks a colour without an image, so there is no frame to find.
            if (!*name) continue;
            // The tags make the whole name match, not the tail of a longer one.
            EXPECT_NE(sheets.find(std::string("<key>") + name + "</key>"), std::string::npos) << name;
        }
    }
}

}  // namespace
