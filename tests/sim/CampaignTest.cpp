// A profile played through the game's loop: lives are spent by the start and
// come back on the clock, and a gate the stars do not open is bought with
// diamonds through the game's own purchase.
#include <string>

#include <gtest/gtest.h>

#include "data/BaseDao.h"
#include "progress/BaseData.h"
#include "tests/sim/SimGames.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/Campaign.h"

namespace {

class CampaignTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(simtest::Bot().UseNewSave(save_.path() + "profile", error)) << error;
    }
    testsupport::TempDir save_;
};

TEST_F(CampaignTest, EveryPlaySpendsALifeAndLivesComeBackOnTheClock) {
    sim::CampaignPattern pattern;
    pattern.sittingStarts = {8 * 60, 10 * 60};
    pattern.sittingMinutes = 60;
    pattern.maxDays = 1;
    const sim::CampaignReport r = sim::PlayCampaign(simtest::Bot(), BotKind::Beginner, 3, pattern);
    // The first sitting ran out of lives before its hour was up.
    EXPECT_GT(r.waitingHours, 0.0);
    // A lost play keeps its life: the five of a new profile and one every ten
    // minutes of the campaign's span are all a player can lose.
    EXPECT_LE(r.failed, 5 + static_cast<int>(r.days * 24 * 6));
    // More than those five: lives came back between the sittings.
    EXPECT_GT(r.failed, 5);
}

TEST_F(CampaignTest, AGateTheStarsDoNotOpenIsBoughtWithDiamonds) {
    BaseDao* dao = BaseDao::instance();
    for (int level = 1; level <= 20; ++level) {
        UserLevelInfo info;
        info.ID = level;
        info.Star = 1;
        info.Score = 1;
        info.PassCount = 1;
        ASSERT_EQ(dao->InsertLevelInfo(info), 0);
    }
    ASSERT_EQ(dao->UpdateUserLevelInfo(21), 0);
    // Exactly the price: enough.
    ASSERT_EQ(dao->AddDiamond(30), 0);
    sim::CampaignPattern pattern;
    pattern.sittingStarts = {8 * 60};
    pattern.sittingMinutes = 5;
    pattern.maxDays = 1;
    const sim::CampaignReport r = sim::PlayCampaign(simtest::Bot(), BotKind::Swapper, 3, pattern);
    const sim::CampaignMilestone& gate = r.milestones.front();
    ASSERT_TRUE(gate.reached);
    EXPECT_TRUE(gate.paid);
    EXPECT_EQ(gate.plays, 0);
    EXPECT_EQ(r.diamondsSpent, 30);
    BaseData::sharedBaseData()->LoadUserInfo();
    EXPECT_EQ(BaseData::sharedBaseData()->getUserInfo()->LockLevel, 21);
    EXPECT_FLOAT_EQ(BaseData::sharedBaseData()->getUserInfo()->Diamond, 0);
}

TEST(CampaignSectionTest, ReplacesItsOwnSectionAndKeepsTheRest) {
    const std::string file =
        "# Figures\n\nintro\n\n### Campaign of the swapper player\n\nold table\n\n### Campaign of the beginner player\n\n"
        "theirs\n\n| level | strong passes |\n| 1 | x |\n";
    const std::string out = sim::WithCampaignSection(file, "### Campaign of the swapper player", "new table\n");
    EXPECT_EQ(out,
              "# Figures\n\nintro\n\n### Campaign of the swapper player\n\nnew table\n\n### Campaign of the beginner player\n\n"
              "theirs\n\n| level | strong passes |\n| 1 | x |\n");
    // A section not there yet goes before the level table.
    EXPECT_EQ(sim::WithCampaignSection("# F\n\n| level | a |\n| 1 | x |\n", "### Campaign of the casual player", "t\n"),
              "# F\n\n### Campaign of the casual player\n\nt\n\n| level | a |\n| 1 | x |\n");
}

}  // namespace
