// Lives: spending, giving back, regeneration (also across a closed game), the
// countdown the map shows and buying with diamonds.
#include <filesystem>

#include "progress/PropertyPurchase.h"
#include "tests/data/SaveFixture.h"

namespace {

using savetest::SaveTest;

// Helpers for moving state between the save and the shared BaseData. Store writes through BaseDao
// and leaves a loaded copy stale, so a test calls Loaded after it. Stored queries the save itself,
// which lets a test tell a saved change from one made only in memory. The tests start from a new
// save with five lives, the maximum that regeneration fills up to.
class Lives : public SaveTest {
protected:
    BaseData* Loaded() {
        BaseData* data = BaseData::sharedBaseData();
        data->LoadUserInfo();
        return data;
    }
    // Stored lives and a regeneration start `ago` seconds before now.
    void Store(int health, int ago) {
        // A negative `ago` is allowed and puts the start in the future.
        BaseDao::instance()->UpdateUserHealthInfo(health);
        BaseDao::instance()->UpdateUserPreAddTimeInfo(BaseData::NowSeconds() - ago);
    }
    std::string Stored() { return QueryWithPassphrase("SELECT Health, PreAddTime FROM UserInfo"); }
    // Builds the text Stored returns for one row: columns joined by "|" and closed by a newline,
    // so Row(2, 50) is "2|50\n".
    static std::string Row(int health, int preAdd) {
        return std::to_string(health) + "|" + std::to_string(preAdd) + "\n";
    }
};

TEST_F(Lives, RegenerationCountsWholePeriodsAndKeepsThePartStarted) {
    struct Case {
        int health, ago;
        // `movedBy` is how far the saved start moves forward, a multiple of the 600 s period.
        // After 1300 s two periods fit, so it moves 1200 and the remaining 100 s count towards the
        // next life. At the cap it still moves by all whole periods: 5000 s holds eight, hence
        // 4800, though one life was enough.
        int healthAfter, movedBy;
        bool stillBelow;
    };
    const Case cases[] = {
        {2, 1300, 4, 1200, true},   // two lives back, 100 s of the next one already counted
        {4, 5000, 5, 4800, false},  // capped at the maximum, all whole periods consumed
        {3, 599, 3, 0, true},       // not yet
        {5, 9000, 5, 0, false},     // full: nothing counted
        {0, 600, 1, 600, true},
    };
    const int now = BaseData::NowSeconds();
    for (const Case& c : cases) {
        Store(c.health, c.ago);
        BaseData* data = Loaded();
        // The result says whether lives are still below the maximum, not whether one came back: 3
        // lives after 599 s gain nothing and still give true.
        EXPECT_EQ(data->CalculateHealth(), c.stillBelow) << c.health << " lives, " << c.ago << " s";
        EXPECT_EQ(Stored(), Row(c.healthAfter, now - c.ago + c.movedBy)) << c.health << " lives, " << c.ago << " s";
        EXPECT_EQ(data->getUserInfo()->Health, c.healthAfter);
    }
}

TEST_F(Lives, LivesComeBackWhileTheGameIsClosed) {
    BaseData* data = Loaded();
    data->ReduceAndSaveHealthData();
    data->ReduceAndSaveHealthData();
    data->ReduceAndSaveHealthData();
    // No test time passes between the three spends and this reading, so it equals the start set by
    // the first spend.
    const int spentAt = BaseData::NowSeconds();
    EXPECT_EQ(Stored(), Row(2, spentAt));

    Restart();  // the game is closed for 25 minutes
    // 1500 s hold two whole periods, so lives go from 2 to 4 and the start moves by 1200. The 300
    // s left over leave 300 of the next 600 to wait, shown as 5:00.
    GameClock::AdvanceForTest(25 * 60 * 1000);
    HealthUtil::instance();
    Loaded();
    HealthUtil::instance()->UpdateHealth();
    EXPECT_EQ(Stored(), Row(4, spentAt + 1200));
    EXPECT_EQ(HealthUtil::instance()->State().livesText, "x4");
    EXPECT_EQ(HealthUtil::instance()->State().countdownText, "5:00");
}

TEST_F(Lives, SpendingAtFullStartsTheClockAndGivingBackNeverExceedsTheMaximum) {
    BaseData* data = Loaded();
    const int before = data->getUserInfo()->PreAddTime;
    GameClock::AdvanceForTest(7000);
    data->ReduceAndSaveHealthData();
    // Spending from full moves the start to the moment of the spend, so time that passed while
    // full earns nothing.
    EXPECT_EQ(Stored(), Row(4, before + 7));
    GameClock::AdvanceForTest(5000);
    data->ReduceAndSaveHealthData();  // below full: the clock keeps running from the first
    EXPECT_EQ(Stored(), Row(3, before + 7));
    // From 3 lives the first two calls reach 5 and the third changes nothing. None of them touches
    // the start.
    data->AddAndSaveHealthData();
    data->AddAndSaveHealthData();
    data->AddAndSaveHealthData();
    EXPECT_EQ(Stored(), Row(5, before + 7));

    // The zero goes straight into the save, so BaseData must reload before it can see it.
    BaseDao::instance()->UpdateUserHealthInfo(0);
    data->LoadUserInfo();
    EXPECT_FALSE(data->IsHaveHealth());
    // Spending with no lives left must stay at zero and not go negative.
    data->ReduceAndSaveHealthData();
    EXPECT_EQ(data->getUserInfo()->Health, 0);
}

TEST_F(Lives, ClockSetBackRestartsTheCountInsteadOfStallingIt) {
    Store(2, -3000);  // regeneration "started" 50 minutes in the future
    BaseData* data = Loaded();
    EXPECT_TRUE(data->CalculateHealth());
    // The start is pulled back to now and the lives stay as they were. Kept in the future, it
    // would add its 50 minutes to the wait for the next life.
    EXPECT_EQ(Stored(), Row(2, BaseData::NowSeconds()));
    EXPECT_TRUE(Logged("clock is behind"));
}

TEST_F(Lives, BarCountsDownAndRefillsOnTheTick) {
    BaseData* data = Loaded();
    HealthUtil* bar = HealthUtil::instance();
    bar->UpdateHealth();
    EXPECT_FALSE(bar->State().countdownVisible);
    EXPECT_EQ(bar->State().livesText, "x5");
    EXPECT_TRUE(bar->State().heartFull);

    data->ReduceAndSaveHealthData();
    // The bar's State is read only after this call, which brings in the life just spent.
    bar->UpdateHealth();
    EXPECT_TRUE(bar->State().countdownVisible);
    EXPECT_EQ(bar->State().countdownText, "10:00");
    EXPECT_EQ(bar->State().livesText, "x4");

    // One tick per second, with the clock moved before each tick. After 535 s, 600 - 535 = 65 s
    // remain, shown as 1:05; the next 65 ticks bring the life back.
    for (int i = 0; i < 535; ++i) {
        GameClock::AdvanceForTest(1000);
        bar->ShowSurplusCoolTime();
    }
    EXPECT_EQ(bar->State().countdownText, "1:05");
    for (int i = 0; i < 65; ++i) {
        GameClock::AdvanceForTest(1000);
        bar->ShowSurplusCoolTime();
    }
    EXPECT_EQ(bar->State().livesText, "x5");
    EXPECT_FALSE(bar->State().countdownVisible);
    EXPECT_FALSE(bar->IsRegenerating());
    // The start is taken from memory, so this checks that save and loaded data agree after the
    // refill, not a particular time.
    EXPECT_EQ(Stored(), Row(5, data->getUserInfo()->PreAddTime));
}

TEST_F(Lives, CountersFormatAsTheBarShowsThem) {
    // 500 s is 8 * 60 + 20. Seconds are padded to two digits, minutes are not.
    EXPECT_EQ(HealthUtil::CountdownText(500), "8:20");
    EXPECT_EQ(HealthUtil::CountdownText(65), "1:05");
    EXPECT_EQ(HealthUtil::CountdownText(9), "0:09");
    EXPECT_EQ(HealthUtil::DiamondText(999, "k", "w"), "999");
    // The short form cuts off instead of rounding: 1500 gives 1 thousand, and 25000 gives 2 of the
    // ten-thousand unit. The caller supplies both unit marks.
    EXPECT_EQ(HealthUtil::DiamondText(1500, "k", "w"), "1k+");
    EXPECT_EQ(HealthUtil::DiamondText(25000, "k", "w"), "2w+");

    BaseDao::instance()->AddCoin(1000000);
    Loaded();
    HealthUtil::instance()->UpdateCoinCount();
    // Coins keep all their digits, unlike diamonds.
    EXPECT_EQ(HealthUtil::instance()->State().coinsText, "1000000");
    EXPECT_TRUE(HealthUtil::instance()->State().coinsShifted);
}

TEST_F(Lives, BuyingWithAndWithoutEnoughDiamonds) {
    const TextLookup text = [](const char* key) -> std::string {
        std::string k = key;
        if (k == "buy_property_no_diamong") return "have %.0f, %s costs %.0f";
        if (k == "buy_property_success") return "bought %s for %g";
        if (k == "buy_property_failure") return "could not buy %s";
        if (k == "property_name_1") return "Lives";
        // Unknown keys come back unchanged, so a missing text shows up as its key.
        return k;
    };
    BaseData* data = Loaded();
    // Two spends leave 3 lives, so the five bought ones end above the maximum.
    data->ReduceAndSaveHealthData();
    data->ReduceAndSaveHealthData();
    PropertyInfoPtr lives = ConfigDao::sharedConfigDao()->GetPropertyInfo(1);
    ASSERT_TRUE(lives);
    EXPECT_TRUE(IsShortOfDiamonds(*lives));

    PurchaseOutcome refused = BuyPropertyFlow(1, false, text);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_EQ(refused.NoticeText, "have 0, Lives costs 10");
    // A refused purchase leaves both lives and diamonds in the save untouched.
    EXPECT_EQ(QueryWithPassphrase("SELECT Health, Diamond FROM UserInfo"), "3|0.0\n");

    BaseDao::instance()->AddDiamond(10);  // exactly the price
    // A balance equal to the price is enough, and the purchase takes it down to zero.
    EXPECT_FALSE(IsShortOfDiamonds(*lives));
    PurchaseOutcome bought = BuyPropertyFlow(1, false, text);
    EXPECT_EQ(bought.Status, 0);
    EXPECT_EQ(bought.NoticeText, "bought Lives for 10");
    EXPECT_EQ(bought.analyticsName, "sm");
    EXPECT_EQ(QueryWithPassphrase("SELECT Health, Diamond FROM UserInfo"), "8|0.0\n");
    // The bar was refreshed from the save: no cap on bought lives.
    EXPECT_EQ(HealthUtil::instance()->State().livesText, "x8");
    EXPECT_EQ(HealthUtil::instance()->State().diamondsText, "0");

    BaseDao::instance()->AddDiamond(100);
    PurchaseOutcome inLevel = BuyPropertyFlow(6, true, text);
    EXPECT_EQ(inLevel.Status, 0);
    EXPECT_TRUE(inLevel.NoticeText.empty());  // no notice while a level is played
    EXPECT_EQ(inLevel.propsBarPage, 1);
    PurchaseOutcome gate = BuyPropertyFlow(200, false, text);
    // A gate purchase is told apart by its delivery kind and carries no analytics name.
    EXPECT_EQ(gate.delivery, PurchaseOutcome::Delivery::UnlockGate);
    EXPECT_TRUE(gate.analyticsName.empty());
}

// The counter changes form exactly at a thousand and at ten thousand, and the
// short form is the one drawn a little further left.
TEST_F(Lives, DiamondCounterChangesFormExactlyAtAThousandAndTenThousand) {
    struct Case {
        float diamonds;
        const char* text;
        bool abbreviated;
    };
    const Case cases[] = {
        {0, "0", false},
        {999, "999", false},
        {1000, "1k+", true},
        {1999, "1k+", true},
        {9999, "9k+", true},
        {10000, "1w+", true},
        {25000, "2w+", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diamonds);
        EXPECT_EQ(HealthUtil::DiamondText(c.diamonds, "k", "w"), c.text);
        // The bar itself, from the save; without a string table it shows the keys.
        Restart();
        // Each case needs an empty save, because AddDiamond adds to the balance already there.
        std::filesystem::remove(UserPath());
        ASSERT_EQ(BaseDao::instance()->AddDiamond(c.diamonds), 0);
        HealthUtil::instance()->UpdateDiamondCount();
        std::string shown = c.text;
        // The unit mark is the second to last character, before the "+". For 1500 diamonds "1k+"
        // would become "1diamond_buy_qian+".
        if (c.abbreviated) shown.replace(shown.size() - 2, 1, c.diamonds < 10000 ? "diamond_buy_qian" : "diamond_buy_wan");
        EXPECT_EQ(HealthUtil::instance()->State().diamondsText, shown);
        EXPECT_EQ(HealthUtil::instance()->State().diamondsAbbreviated, c.abbreviated);
    }
}

// Each gate asks for its own stars, one short of them here; the last gate's 150
// is the offer's last entry.
TEST_F(Lives, UnlockOfferAsksEachGateItsOwnStars) {
    auto text = [](const char* key) -> std::string {
        return std::string(key) == "buy_unlock_info" ? "%d more of %d" : key;
    };
    struct Case {
        // Indexes 0 to 4 are valid, and the first two both ask for 60 stars. Outside that range,
        // as with 5 and -1, the offer is unavailable and its texts are empty.
        int lockIndex, stars;
        bool available;
        const char* description;
        const char* info;
    };
    const Case cases[] = {
        {0, 59, true, "59 / 60", "1 more of 60"},     {1, 59, true, "59 / 60", "1 more of 60"},
        {2, 89, true, "89 / 90", "1 more of 90"},     {3, 119, true, "119 / 120", "1 more of 120"},
        {4, 149, true, "149 / 150", "1 more of 150"}, {4, 0, true, "0 / 150", "150 more of 150"},
        {5, 149, false, "", ""},                      {-1, 0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lockIndex) + " with " + std::to_string(c.stars) + " stars");
        Restart();
        std::filesystem::remove(UserPath());
        // Spreads the stars over levels at up to three each: 59 becomes nineteen levels with 3 and
        // one with 2. Zero stars insert no level.
        for (int level = 1, left = c.stars; left > 0; ++level, left -= 3) {
            UserLevelInfo l;
            l.ID = level; l.Star = left < 3 ? left : 3; l.Score = 10; l.PassCount = 1;
            ASSERT_EQ(BaseDao::instance()->InsertLevelInfo(l), 0);
        }
        UnlockOffer offer = MakeUnlockOffer(c.lockIndex, text);
        EXPECT_EQ(offer.available, c.available);
        EXPECT_EQ(offer.descriptionText, c.description);
        EXPECT_EQ(offer.infoText, c.info);
    }
}

TEST_F(Lives, UnlockOfferAndCheckedTexts) {
    // 22 levels with 3 stars and 2 with 2 make 70, which is 20 short of the 90 this gate asks for.
    for (int level = 1; level <= 24; ++level) {
        UserLevelInfo l;
        l.ID = level; l.Star = level <= 22 ? 3 : 2; l.Score = 10; l.PassCount = 1;
        BaseDao::instance()->InsertLevelInfo(l);
    }
    UnlockOffer offer = MakeUnlockOffer(2, [](const char* key) -> std::string {
        return std::string(key) == "buy_unlock_info" ? "%d more of %d" : key;
    });
    ASSERT_TRUE(offer.available);
    EXPECT_EQ(offer.descriptionText, "70 / 90");
    EXPECT_EQ(offer.infoText, "20 more of 90");
    EXPECT_EQ(offer.priceText, "30");

    // A text whose conversions do not fit is shown as it stands, never misread.
    EXPECT_EQ(FormatText("%s costs %d", {std::string("x"), 3}), "x costs 3");
    // The second %s meets a number, so the whole text is returned unformatted, including the first
    // %s that did fit. Too few arguments have the same effect.
    EXPECT_EQ(FormatText("%s costs %s", {std::string("x"), 3}), "%s costs %s");
    EXPECT_EQ(FormatText("%s %s %s", {std::string("x")}), "%s %s %s");
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so rounding goes to the even
    // digit.
    EXPECT_EQ(FormatText("100%% %.1f", {2.25}), "100% 2.2");
}

}  // namespace
