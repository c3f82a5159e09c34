// The profile rules on a real save: the frontier, best scores, gates, props
// refreshed in place, and the music and sound switches.
#include <filesystem>

#include "tests/data/SaveFixture.h"

namespace {

using savetest::SaveTest;

// Rows go into the save through BaseDao, BaseData loads them, and the rules are asked of the
// loaded profile. A row added after loading therefore needs another load before the profile is
// asked about it. Tests that run several cases restart and delete the save in between, so no
// progress carries over. What must survive on disk is checked by querying the save directly rather
// than asking BaseData.
class Profile : public SaveTest {
protected:
    BaseData* Loaded() {
        BaseData* data = BaseData::sharedBaseData();
        data->LoadUserInfo();
        data->LoadUserLevelDatas();
        return data;
    }
    void AddResult(int level, int stars, int score) {
        UserLevelInfo l;
        l.ID = level; l.Star = stars; l.Score = score; l.PassCount = 1;
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // run on without the row.
        ASSERT_EQ(BaseDao::instance()->InsertLevelInfo(l), 0);
    }
    // Results over levels 1.. whose stars add up to total.
    void StarsInTotal(int total) {
        // Fills levels with three stars and gives the last one the rest: 89 becomes 29 levels of
        // three and level 30 with two. A total of 0 adds nothing.
        for (int level = 1; total > 0; ++level) {
            int s = total >= 3 ? 3 : total;
            AddResult(level, s, 100);
            total -= s;
        }
    }
};

TEST_F(Profile, FrontierMovesOnlyFromTheHighestLevelBelowTheLast) {
    struct Case {
        int current, reached;
        bool moves;
    };
    // Level 120 is the last, so passing it moves nothing, while 119 still does. Replaying level 3
    // with 5 reached leaves the frontier alone; a current level beyond the reached one, 6 at 5,
    // moves it.
    const Case cases[] = {{120, 120, false}, {5, 5, true}, {3, 5, false}, {119, 119, true}, {6, 5, true}};
    BaseData* data = Loaded();
    for (const Case& c : cases) {
        data->getUserInfo()->Level = c.reached;
        data->setCurrentLevel(c.current);
        EXPECT_EQ(data->CheckCurrentLevel(), c.moves) << c.current << " at " << c.reached;
    }
}

TEST_F(Profile, NewBestScoreMustBeStrictlyHigher) {
    AddResult(4, 2, 1000);
    BaseData* data = Loaded();
    data->setCurrentLevel(4);
    EXPECT_FALSE(data->IsRepostScoreFor(1000.0f));
    // Half a point is enough, so the score must not be cut to a whole number before comparing:
    // 1000.5 would become 1000 and tie.
    EXPECT_TRUE(data->IsRepostScoreFor(1000.5f));
    data->setCurrentLevel(5);  // never played
    // A level without a result accepts even 0, which would fail a strict comparison with a best
    // score of 0.
    EXPECT_TRUE(data->IsRepostScoreFor(0.0f));
}

TEST_F(Profile, GatesOpenWithEnoughStarsInTotal) {
    struct Case {
        int stars, level, answer;
    };
    // The answer is the gate's number when the stars suffice, -1 when they don't, and 0 for a
    // level with no gate in front of it. Gate 1 before level 21 needs 60 stars, gate 2 before 41
    // needs 90, gate 4 before 81 needs 150; one star less gives -1.
    const Case cases[] = {{89, 41, -1}, {90, 41, 2}, {90, 40, 0}, {59, 21, -1}, {60, 21, 1}, {150, 81, 4}, {149, 81, -1}};
    for (const Case& c : cases) {
        Restart();
        // Stars are summed over the whole save, so the 90 of one case would open the gate that the
        // next expects 59 to leave shut.
        std::filesystem::remove(UserPath());
        StarsInTotal(c.stars);
        EXPECT_EQ(Loaded()->GetUnLevelLock(c.level), c.answer) << c.stars << " stars, level " << c.level;
    }
}

TEST_F(Profile, GateAnswersOnlyAtItsDoorAndOpeningIsStored) {
    BaseData* data = Loaded();
    data->getUserInfo()->Level = 19;
    EXPECT_FALSE(data->CanAskGate(1));
    data->getUserInfo()->Level = 20;
    EXPECT_FALSE(data->CanAskGate(1));  // level 20 not passed yet
    AddResult(20, 0, 10);
    data->LoadUserLevelDatas();
    EXPECT_FALSE(data->CanAskGate(1));  // passed without a star
    Restart();
    std::filesystem::remove(UserPath());
    // Starting from a new save makes the single star the only difference from the refusal above.
    AddResult(20, 1, 10);
    data = Loaded();
    data->getUserInfo()->Level = 20;
    EXPECT_TRUE(data->CanAskGate(1));
    data->getUserInfo()->Level = 35;
    // The door is a lower bound: any reached level from 20 on may ask, as 35 does here.
    EXPECT_TRUE(data->CanAskGate(1));

    EXPECT_FALSE(data->IsGateOpen(1));
    ASSERT_TRUE(data->OpenGate(1));
    EXPECT_TRUE(data->IsGateOpen(1));
    EXPECT_FALSE(data->IsGateOpen(2));
    // The save holds the first level behind the opened gate, 21 for gate 1, not the gate's number.
    EXPECT_EQ(QueryWithPassphrase("SELECT LockLevel FROM UserInfo"), "21\n");
    EXPECT_FALSE(data->OpenGate(5));
}

// The last gate, before level 81: asked for at its door, opened, stored, and
// with it every gate before it counts as open.
TEST_F(Profile, TheLastGateOpensLikeTheOthers) {
    AddResult(80, 2, 10);
    BaseData* data = Loaded();
    data->getUserInfo()->Level = 80;
    EXPECT_TRUE(data->CanAskGate(4));
    data->getUserInfo()->Level = 79;
    EXPECT_FALSE(data->CanAskGate(4));
    EXPECT_FALSE(data->IsGateOpen(4));
    ASSERT_TRUE(data->OpenGate(4));
    EXPECT_EQ(QueryWithPassphrase("SELECT LockLevel FROM UserInfo"), "81\n");
    // One stored level answers for every gate: 81 covers the gates before 21, 41, 61 and 81.
    for (int gate = 1; gate <= 4; ++gate) EXPECT_TRUE(data->IsGateOpen(gate)) << gate;
    EXPECT_FALSE(data->IsGateOpen(5));
    EXPECT_FALSE(data->OpenGate(0));
    // Asked again because a refused opening must also leave the stored level untouched.
    EXPECT_EQ(QueryWithPassphrase("SELECT LockLevel FROM UserInfo"), "81\n");
}

TEST_F(Profile, ReloadingPropsUpdatesTheRecordsAlreadyHeld) {
    BaseData* data = BaseData::sharedBaseData();
    data->LoadGamePropertys();
    PropertyInfoPtr held = data->GetPropertyInfo(6);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->PropertyCount, 0);
    BaseDao::instance()->AddDiamond(50);
    ASSERT_EQ(BaseDao::instance()->BuyProperty(6)->Status, 0);
    BaseDao::instance()->UpdatePropertyTeach(6);
    data->LoadGamePropertys();
    // The reload must fill the same object, so that code holding the pointer sees the count go
    // from 0 to 3 without fetching it again.
    EXPECT_EQ(data->GetPropertyInfo(6).get(), held.get());
    EXPECT_EQ(held->PropertyCount, 3);
    EXPECT_EQ(held->PIsTeach, 1);
}

TEST_F(Profile, MusicAndSoundSwitchesAreStoredAndMusicPauses) {
    BaseData* data = BaseData::sharedBaseData();
    EXPECT_EQ(data->GetMusic(), 1);
    data->SetMusic(0);
    EXPECT_EQ(data->GetMusic(), 0);
    EXPECT_TRUE(AudioEffectManager::instance()->HasPausedOnce());
    data->SetSound(0);
    EXPECT_EQ(QueryWithPassphrase("SELECT Music, Sound FROM Setting"), "0|0\n");
    // After the restart the switches have to come from the save, not from values left in memory.
    Restart();
    EXPECT_EQ(BaseData::sharedBaseData()->GetMusic(), 0);
    EXPECT_EQ(BaseData::sharedBaseData()->GetSound(), 0);
    BaseData::sharedBaseData()->SetMusic(1);
    EXPECT_EQ(QueryWithPassphrase("SELECT Music FROM Setting"), "1\n");
}

TEST_F(Profile, SaveDeletedWhileRunningIsWrittenBackFromMemory) {
    // Whatever touches the save first after it vanished, a write or a reload of
    // the profile, the progress in memory is what ends up on disk.
    struct Case {
        const char* first;
        std::function<void(BaseData*)> touch;
        const char* expected;  // Level|Health
    };
    // A new profile has five lives. The cases that spend one expect 4 on disk, the others 5. Level
    // 3's two stars are far below the 60 for level 21, hence -1.
    const Case cases[] = {
        {"write", [](BaseData* d) { d->ReduceAndSaveHealthData(); }, "8|4\n"},
        {"reload", [](BaseData* d) { d->LoadUserInfo(); }, "8|5\n"},
        {"stars", [](BaseData* d) { EXPECT_EQ(d->GetUnLevelLock(21), -1); }, "8|5\n"},
        {"results", [](BaseData* d) { d->LoadUserLevelDatas(); }, "8|5\n"},
        // The whole data directory went, not only the file.
        {"directory", [](BaseData* d) { d->ReduceAndSaveHealthData(); }, "8|4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Restart();
        std::filesystem::remove(UserPath());
        // Emptied for each case, or the message logged by an earlier one would satisfy the check
        // below.
        log.clear();
        BaseDao::instance()->UpdateUserLevelInfo(8);
        AddResult(3, 2, 500);
        // Loading must come before the deletion: from then on memory holds the only copy of the
        // progress.
        BaseData* data = Loaded();
        ASSERT_EQ(data->getUserInfo()->Level, 8);
        if (std::string(c.first) == "directory") std::filesystem::remove_all(dir.path());
        else std::filesystem::remove(UserPath());

        c.touch(data);
        EXPECT_TRUE(Logged("lost its tables"));
        ASSERT_TRUE(data->getUserInfo());
        EXPECT_EQ(data->getUserInfo()->Level, 8);
        EXPECT_EQ(QueryWithPassphrase("SELECT Level, Health FROM UserInfo"), c.expected);
        EXPECT_EQ(QueryWithPassphrase("SELECT ID, Star, Score FROM UserLevelInfo"), "3|2|500\n");
    }
}

}  // namespace
