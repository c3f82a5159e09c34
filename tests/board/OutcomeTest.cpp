// The level's outcome: stars by score, the pass verdict and why a level
// failed, and how a pass is recorded in the save and the profile.
#include <gtest/gtest.h>

#include "board/BaseDataBoard.h"
#include "data/BaseDao.h"
#include "progress/BaseData.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class OutcomeTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        Build({"1"});
        profile()->LoadUserInfo();
        profile()->LoadUserLevelDatas();
    }
    BaseData* profile() const { return BaseData::sharedBaseData(); }
    // The player's frontier, in memory and on disk.
    void SetFrontier(int level) {
        ASSERT_EQ(BaseDao::instance()->UpdateUserLevelInfo(level), 0);
        profile()->LoadUserInfo();
        ASSERT_TRUE(profile()->getUserInfo());
    }
    void Play(int level, float score) {
        SetLevel(30, 100, 200, 300, 1, level);
        board()->setAllScore(score);
    }
    UserLevelInfoPtr Stored(int level) const {
        UserLevelDictPtr all = BaseDao::instance()->QueryLevelInfo();
        if (!all) return nullptr;
        auto it = all->find(level);
        return it == all->end() ? nullptr : it->second;
    }
};

TEST_F(OutcomeTest, StarsByScore) {
    struct Case {
        float score;
        int stars;
    } cases[] = {{0, 0}, {99.9f, 0}, {100, 1}, {199, 1}, {200, 2}, {299, 2}, {300, 3}, {5000, 3}};
    SetLevel(30, 100, 200, 300);
    for (const Case& c : cases) {
        board()->setAllScore(c.score);
        EXPECT_EQ(board()->GetStar(), c.stars) << c.score;
    }
    EXPECT_FLOAT_EQ(board()->GetStarScore(2), 200);
    // A level without thresholds gives three stars at once.
    SetLevel(30, 0, 0, 0);
    board()->setAllScore(0);
    EXPECT_EQ(board()->GetStar(), 3);
}

TEST_F(OutcomeTest, PassVerdictAndReason) {
    struct Case {
        int passType;
        float score;
        int vacant;
        bool item104;
        bool pass;
        int reason;
    } cases[] = {
        {1, 150, 7, false, true, 0},
        {1, 50, 7, false, false, 2},   // the top row is clear but the score is too low
        {1, 400, 6, false, false, 1},  // three stars, one top cell short
        {1, 400, 6, true, true, 0},    // start item 104 lowers the bar to six
        {1, 50, 5, true, false, 1},
        {2, 100, 0, false, true, 0},   // a timed level needs a star only
        {2, 10, 11, false, false, 2},
        {3, 400, 11, false, false, 0}, // any other type is never passed
    };
    for (const Case& c : cases) {
        SetLevel(30, 100, 200, 300, c.passType);
        board()->setAllScore(c.score);
        board()->setVacantPositionCount(c.vacant);
        board()->StartPropertyFlags[3] = c.item104;
        EXPECT_EQ(board()->IsPassLevel(), c.pass) << "type " << c.passType << " score " << c.score << " vacant " << c.vacant;
        if (!c.pass) {
            EXPECT_EQ(board()->GetUnPassLevelType(), c.reason) << "type " << c.passType << " score " << c.score;
        }
    }
    board()->StartPropertyFlags[3] = false;
}

TEST_F(OutcomeTest, AFirstPassAtTheFrontierOpensTheNextLevel) {
    SetFrontier(7);
    Play(7, 250);
    EXPECT_TRUE(board()->IsRepostScore());
    EXPECT_TRUE(board()->SavePassLevelData());
    UserLevelInfoPtr saved = Stored(7);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Star, 2);
    EXPECT_EQ(saved->Score, 250);
    EXPECT_EQ(saved->PassCount, 1);
    EXPECT_EQ(profile()->GetUserLevleInfo(7)->Score, 250);
    EXPECT_EQ(profile()->getCurrentLevel(), 8);
    EXPECT_EQ(profile()->getUserInfo()->Level, 8);
    EXPECT_EQ(BaseDao::instance()->QueryUserInfo()->Level, 8);
}

TEST_F(OutcomeTest, ReplayingRewritesScoreAndStarsOnlyForABetterScore) {
    SetFrontier(9);
    Play(3, 250);
    ASSERT_TRUE(board()->SavePassLevelData());
    // Lower: only the pass count moves.
    Play(3, 150);
    EXPECT_FALSE(board()->IsRepostScore());
    ASSERT_TRUE(board()->SavePassLevelData());
    UserLevelInfoPtr saved = Stored(3);
    EXPECT_EQ(saved->PassCount, 2);
    EXPECT_EQ(saved->Score, 250);
    EXPECT_EQ(saved->Star, 2);
    // Higher: score and stars together.
    Play(3, 310.7f);
    EXPECT_TRUE(board()->IsRepostScore());
    ASSERT_TRUE(board()->SavePassLevelData());
    saved = Stored(3);
    EXPECT_EQ(saved->PassCount, 3);
    EXPECT_EQ(saved->Score, 310);
    EXPECT_EQ(saved->Star, 3);
    // An older level never moves the frontier.
    EXPECT_EQ(BaseDao::instance()->QueryUserInfo()->Level, 9);
    EXPECT_EQ(profile()->getCurrentLevel(), 3);
}

TEST_F(OutcomeTest, TheLastLevelOpensNothing) {
    SetFrontier(119);
    Play(119, 300);
    ASSERT_TRUE(board()->SavePassLevelData());
    EXPECT_EQ(BaseDao::instance()->QueryUserInfo()->Level, 120);
    Play(120, 300);
    ASSERT_TRUE(board()->SavePassLevelData());
    EXPECT_EQ(BaseDao::instance()->QueryUserInfo()->Level, 120);
    EXPECT_EQ(profile()->getCurrentLevel(), 120);
}

}  // namespace
