// The daily login reward and the card-flip reward, driven by touches: what
// each streak shows and pays, that a reward is paid once, and that the card
// flip pays 20 to 49 coins into the save, the same coins for the same clock.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/BaseDao.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "progress/HealthUtil.h"
#include "tests/play/InfoDialogFixture.h"
#include "ui/DialogFactory.h"
#include "ui/FlopRewardDialog.h"
#include "ui/InfoDialogParts.h"
#include "ui/LevelLayer.h"
#include "ui/LoginRewardDialog.h"
#include "ui/MyMenuItemSprite.h"

namespace play {
namespace {

// Drives both reward dialogs as a player would: a test sets the save up, has DialogFactory open a
// dialog over the map, steps frames until it is in place and taps its nodes. Results are then
// compared in up to three places: the dialog's own getters, the stored save and the user info
// BaseData holds in memory. The login offer is looked up among the map's children, while the
// viewing dialog and the card flip are fetched from the factory, which still holds them after they
// close. The streak has to be stored before a login dialog is opened.
class RewardDialogsTest : public InfoDialogFixture {
protected:
    // Writes the streak to the save, then reloads BaseData so that the copy in memory agrees with
    // it. A failed write leaves only this helper, skipping the reload; the calling test carries
    // on.
    void SetStreak(int streak) {
        ASSERT_EQ(BaseDao::instance()->UpdateUserContinuousLogin(streak), 0);
        BaseData::sharedBaseData()->LoadUserInfo();
    }
    // Null when the map holds no such dialog. The pointer must not be used once the offer has
    // closed.
    LoginRewardDialog* OpenReceive() {
        DialogFactory::GetInstance()->ShowReceiveLoginRewardDialog(map());
        WaitShown();
        return ChildOf<LoginRewardDialog>(map());
    }
    // The cast is unchecked, so the id passed to getDialog has to be the one this type is
    // registered under.
    FlopRewardDialog* OpenFlop() {
        DialogFactory::GetInstance()->ShowFlopRewardDialog(map());
        WaitShown();
        return static_cast<FlopRewardDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kFlopReward));
    }
    // The box shakes and opens (1.08 s), the coins show for 2 s, the dialog slides out.
    void WaitCollected() { StepFrames(60 * 4); }
};

TEST_F(RewardDialogsTest, RewardTableByStreak) {
    const int expected[] = {100, 120, 150, 180, 220, 260, 300, 300, 300};
    // The streak counts the days already collected, so 0 is the first day. The amounts climb up to
    // index 6 and then stay at 300, which the entries for 7 and 8 check.
    for (int streak = 0; streak < 9; ++streak) EXPECT_EQ(LoginRewardItem::RewardCoins(streak), expected[streak]) << streak;
    EXPECT_EQ(LoginRewardItem::RewardCoins(-1), 100) << "a broken streak counts as the first day";
}

// For each streak: the days before it are stamped, today's card is tagged,
// collecting pays today's coins once, stores the streak one up and closes.
TEST_F(RewardDialogsTest, CollectingPaysTheDayOfTheStreakOnce) {
    // One stored streak and what it should lead to; today is the index of the card, which stops at
    // 6 however long the streak gets.
    struct Case {
        int streak;
        int today;
        int coins;
        int diamonds;  // every seventh day in a row
    };
    // Streak 6 means today is the seventh day, so 5 diamonds come on top of the coins. Streak 7 is
    // the eighth day: still the last card and 300 coins, but no diamonds until streak 13, the
    // fourteenth day.
    const Case cases[] = {{0, 0, 100, 0}, {3, 3, 180, 0}, {6, 6, 300, 5}, {7, 6, 300, 0}, {12, 6, 300, 0}, {13, 6, 300, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("streak " + std::to_string(c.streak));
        // Every case but streak 3 leaves the loop body with its dialog still up, so each one
        // begins from a fresh launch.
        Relaunch();
        SetStreak(c.streak);
        const float before = StoredCoins();
        const float diamondsBefore = BaseDao::instance()->QueryUserInfo()->Diamond;
        LoginRewardDialog* reward = OpenReceive();
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(reward->getStreakIndex(), c.streak);
        // With streak 7 today's card is 6: cards 0 to 5 are stamped, and card 6 is not, although 6
        // is below the streak.
        for (int day = 0; day < LoginRewardItem::kDays; ++day) {
            LoginRewardItem* item = reward->getItem(day);
            ASSERT_NE(item, nullptr);
            // Today's card waits for its stamp until the reward is collected.
            EXPECT_EQ(item->isCollected(), day < c.streak && day != c.today) << "day " << day + 1;
        }
        ASSERT_NE(reward->getTodayMark(), nullptr);
        EXPECT_EQ(reward->getTodayMark()->getParent(), reward->getItem(c.today));
        EXPECT_TRUE(reward->getTodayMark()->isVisible());
        ASSERT_NE(reward->getReceiveButton(), nullptr);
        EXPECT_TRUE(reward->getReceiveButton()->isVisible());
        EXPECT_FALSE(reward->getOkButton()->isVisible());
        if (c.streak == 3) Screenshot("login_reward_before_" + DataModel::GetLanguage());

        // The back key does not close the offer.
        PressBack();
        // Half a second, as long as the other tests allow a dialog to slide out, so a close set
        // off by the back key would show here.
        StepFrames(30);
        EXPECT_EQ(reward->getParent(), map());

        TapNode(reward->getReceiveButton());
        // Checked right after the tap, before the box has opened: the payment belongs to the press
        // and does not wait for the animation.
        EXPECT_EQ(StoredCoins(), before + c.coins);
        EXPECT_EQ(StoredStreak(), c.streak + 1);
        EXPECT_EQ(BaseDao::instance()->QueryUserInfo()->Diamond, diamondsBefore + c.diamonds);
        EXPECT_EQ(reward->getPaidDiamonds(), c.diamonds);
        EXPECT_EQ(BaseData::sharedBaseData()->getUserInfo()->Coin, before + c.coins);
        // Coins are held as a float; the cast to int keeps decimals out of the expected text.
        EXPECT_EQ(HealthUtil::instance()->State().coinsText, std::to_string(int(before)))
            << "the counter waits for the coins to rain down on it";
        EXPECT_TRUE(reward->getItem(c.today)->isCollected());
        EXPECT_FALSE(reward->getTodayMark()->isVisible());
        EXPECT_FALSE(reward->getReceiveButton()->isEnabled());
        // A second press pays nothing.
        TapNode(reward->getReceiveButton());
        EXPECT_EQ(StoredCoins(), before + c.coins);
        EXPECT_EQ(BaseDao::instance()->QueryUserInfo()->Diamond, diamondsBefore + c.diamonds);

        // 75 frames are 1.25 s at 60 a second: past the 1.08 s of opening and well inside the 2 s
        // the coins stay up.
        StepFrames(75);  // the box is open, the coins are shown
        EXPECT_EQ(HealthUtil::instance()->State().coinsText, std::to_string(int(before) + c.coins));
        ASSERT_NE(reward->getRewardLabel(), nullptr);
        // The expected text is built from the same string table the game uses, so the check holds
        // in whatever language the run has.
        std::string said = infodialog::FillNumber(DataModel::sharedDataModel()->GetString("login_reward_info_2"), c.coins);
        if (c.diamonds > 0)
            said += "\n" + infodialog::FillNumber(DataModel::sharedDataModel()->GetString("login_reward_info_diamonds"), c.diamonds);
        EXPECT_EQ(reward->getRewardLabel()->getString(), said);
        // One case is enough to follow the dialog to its end; the others skip the four seconds of
        // waiting.
        if (c.streak != 3) continue;
        Screenshot("login_reward_after_" + DataModel::GetLanguage());
        // Nothing but the map holds the day's dialog: closing frees it.
        WaitCollected();
        // Searched for among the map's children instead of asking reward for its parent, since
        // reward is no longer valid here.
        EXPECT_EQ(ChildOf<LoginRewardDialog>(map()), nullptr) << "the dialog closes by itself";
        EXPECT_EQ(map()->getDialogCount(), 0);
        EXPECT_EQ(StoredCoins(), before + c.coins);
    }
}

TEST_F(RewardDialogsTest, LoginRewardLooksRightInEnglish) {
    // The language is switched before the dialog is opened, so that its texts are made in English.
    UseLanguage("en");
    SetStreak(3);
    LoginRewardDialog* reward = OpenReceive();
    ASSERT_NE(reward, nullptr);
    Screenshot("login_reward_before_en");
    TapNode(reward->getReceiveButton());
    StepFrames(75);
    Screenshot("login_reward_after_en");
    EXPECT_EQ(StoredStreak(), 4);
}

// The viewing dialog has an OK button in place of the receive button and no mark on today's card.
// Closing it must leave both coins and streak as they were.
TEST_F(RewardDialogsTest, ViewingTheRewardPaysNothing) {
    SetStreak(2);
    const float before = StoredCoins();
    DialogFactory::GetInstance()->ShowLoginRewardDialog(map());
    WaitShown();
    auto* reward = static_cast<LoginRewardDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kLoginReward));
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(reward->getOkButton()->isVisible());
    EXPECT_FALSE(reward->getReceiveButton()->isVisible());
    EXPECT_EQ(reward->getTodayMark(), nullptr);
    // Streak 2 stamps cards 0 and 1; card 2 is the one still to be collected.
    EXPECT_TRUE(reward->getItem(1)->isCollected());
    EXPECT_FALSE(reward->getItem(2)->isCollected());
    TapNode(reward->getOkButton());
    StepFrames(30);
    // Reading the closed dialog is valid here because the factory keeps it, unlike the offer.
    EXPECT_EQ(reward->getParent(), nullptr);
    EXPECT_EQ(StoredCoins(), before);
    EXPECT_EQ(StoredStreak(), 2);

    // Today's reward collected meanwhile: the kept viewing dialog shows it next time.
    LoginRewardDialog* offer = OpenReceive();
    ASSERT_NE(offer, nullptr);
    // The offer is an object of its own, so collecting from it does not touch the viewing dialog
    // directly.
    ASSERT_NE(offer, reward);
    TapNode(offer->getReceiveButton());
    // Four seconds cover the 1.08 s of opening, the 2 s of showing the coins and the slide out.
    WaitCollected();
    DialogFactory::GetInstance()->ShowLoginRewardDialog(map());
    WaitShown();
    // Read through the pointer from the first viewing: the streak has gone from 2 to 3, so the
    // kept dialog has to refresh its stamps when shown again.
    EXPECT_TRUE(reward->getItem(2)->isCollected());
    EXPECT_FALSE(reward->getItem(3)->isCollected());
    EXPECT_EQ(reward->getStreakIndex(), 3);
}

TEST_F(RewardDialogsTest, FirstCardTurnedPaysAndASecondTapDoesNothing) {
    const float before = StoredCoins();
    FlopRewardDialog* flop = OpenFlop();
    ASSERT_NE(flop, nullptr);
    for (int i = 0; i < FlopRewardDialog::kCards; ++i) {
        ASSERT_NE(flop->getCardBack(i), nullptr);
        EXPECT_TRUE(flop->getCardBack(i)->isVisible());
        EXPECT_FALSE(flop->getCardFront(i)->isVisible());
    }
    EXPECT_FALSE(flop->getContinueButton()->isVisible());
    Screenshot("flop_before_" + DataModel::GetLanguage());

    // A tap between the cards turns nothing.
    Tap(320, 530);
    EXPECT_FALSE(flop->isFlopped());

    TapNode(flop->getCardBack(2));
    ASSERT_TRUE(flop->isFlopped());
    EXPECT_EQ(flop->getFloppedCard(), 2);
    // The amount is settled and paid at the tap, before the card has finished turning.
    const int won = flop->getWonCoins();
    EXPECT_GE(won, 20);
    EXPECT_LE(won, 49);
    EXPECT_EQ(StoredCoins(), before + won);
    EXPECT_EQ(BaseData::sharedBaseData()->getUserInfo()->Coin, before + won);

    // A different card this time: once one is turned, the others are closed to taps, and both the
    // choice and the balance stay.
    TapNode(flop->getCardBack(0));
    EXPECT_EQ(flop->getFloppedCard(), 2);
    EXPECT_EQ(StoredCoins(), before + won);
    // 50 frames, a little over 0.8 s, let the turn finish; only then are the front and the
    // continue button looked at.
    StepFrames(50);
    EXPECT_FALSE(flop->getCardBack(2)->isVisible());
    EXPECT_TRUE(flop->getCardFront(2)->isVisible());
    EXPECT_FLOAT_EQ(flop->getCardFront(2)->getOrbitAngle(), 360);
    EXPECT_TRUE(flop->getCardBack(0)->isVisible());
    EXPECT_FALSE(flop->getCardFront(0)->isVisible());
    EXPECT_TRUE(flop->getContinueButton()->isVisible());
    EXPECT_FALSE(Logged("not found")) << "every image of the turned card, the amount's x included";
    Screenshot("flop_after_" + DataModel::GetLanguage());

    TapNode(flop->getContinueButton());
    StepFrames(30);
    EXPECT_EQ(flop->getParent(), nullptr);
    EXPECT_EQ(map()->getDialogCount(), 0);

    // Shown again, it starts over with four backs.
    flop = OpenFlop();
    EXPECT_FALSE(flop->isFlopped());
    for (int i = 0; i < FlopRewardDialog::kCards; ++i) {
        EXPECT_TRUE(flop->getCardBack(i)->isVisible());
        EXPECT_FALSE(flop->getCardFront(i)->isVisible());
        // What the win put on a front has to be removed before the next showing, or the old amount
        // would still be there under the new one.
        EXPECT_EQ(flop->getCardFront(i)->getChildrenCount(), 0u);
    }
    EXPECT_FALSE(flop->getContinueButton()->isVisible());
}

TEST_F(RewardDialogsTest, CardFlipLooksRightInEnglish) {
    UseLanguage("en");
    FlopRewardDialog* flop = OpenFlop();
    ASSERT_NE(flop, nullptr);
    Screenshot("flop_before_en");
    TapNode(flop->getCardBack(1));
    StepFrames(50);
    Screenshot("flop_after_en");
    EXPECT_TRUE(flop->getCardFront(1)->isVisible());
}

// The coin and digit images belong to the map's sheets; without them the
// rewards still pay and still say how much.
TEST_F(RewardDialogsTest, RewardsWorkWithoutTheMapSheets) {
    const float before = StoredCoins();
    FlopRewardDialog* flop = OpenFlop();
    ASSERT_NE(flop, nullptr);
    // Taken away after the start screen's loading put them in the cache.
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    // Removed with the dialog already open, so it is the drawing of the win that has to manage
    // without the images.
    for (int d = 0; d <= 9; ++d) frames->removeSpriteFrameByName("level_pass_num_" + std::to_string(d) + ".png");
    for (const char* frame : {"levelLayer_coin.png", "game_coin.png"}) frames->removeSpriteFrameByName(frame);
    // Makes sure the removal took effect; otherwise the test would pass with the images still in
    // use.
    ASSERT_FALSE(frames->hasSpriteFrame("level_pass_num_0.png"));
    TapNode(flop->getCardBack(3));
    ASSERT_TRUE(flop->isFlopped());
    const int won = flop->getWonCoins();
    EXPECT_EQ(StoredCoins(), before + won);
    bool amountShown = false;
    // Without the digit images the amount is written as a text label on the front, such as "x37"
    // for 37 coins. The front may have other children, hence the cast as a filter.
    for (eng::Node* child : flop->getCardFront(3)->getChildren())
        if (auto* label = dynamic_cast<eng::LabelBMFont*>(child)) amountShown |= label->getString() == "x" + std::to_string(won);
    EXPECT_TRUE(amountShown);
    // Takes the card flip off at once, with no slide to wait for, before the login offer is
    // opened.
    flop->CancelNoAnim();

    SetStreak(1);
    LoginRewardDialog* reward = OpenReceive();
    ASSERT_NE(reward, nullptr);
    TapNode(reward->getReceiveButton());
    // Streak 1 is the second day and pays 120, on top of what the card has already added to the
    // save.
    EXPECT_EQ(StoredCoins(), before + won + 120);
}

// Over many moments of the clock the coins stay within 20..49, spread over
// the range, and the same moment always turns up the same coins.
TEST_F(RewardDialogsTest, CardFlipPaysTwentyToFortyNineFromTheClock) {
    std::set<int> seen;
    int atFixedMoment = -1;
    for (int k = 0; k < 60; ++k) {
        // Rounds 0, 20 and 40 go back to the same moment; each other round has its own, k seconds
        // later.
        const bool repeat = k % 20 == 0;
        GameClock::SetForTest(repeat ? kClockMillis : kClockMillis + k * 1000LL);
        // Read anew each round, because the wins of earlier rounds stay in the save.
        const float before = StoredCoins();
        DialogFactory::GetInstance()->ShowFlopRewardDialog(map());
        StepFrames(25);  // slid in
        auto* flop = static_cast<FlopRewardDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kFlopReward));
        ASSERT_NE(flop, nullptr);
        TapNode(flop->getCardBack(k % FlopRewardDialog::kCards));
        ASSERT_TRUE(flop->isFlopped());
        const int won = flop->getWonCoins();
        ASSERT_GE(won, 20) << k;
        ASSERT_LE(won, 49) << k;
        ASSERT_EQ(StoredCoins(), before + won);
        seen.insert(won);
        if (repeat) {
            // -1 stands for no win recorded yet and cannot be mistaken for one, as a win is at
            // least 20.
            if (atFixedMoment < 0) atFixedMoment = won;
            EXPECT_EQ(won, atFixedMoment) << "the same clock, the same coins";
        }
        // Closed without animation so that the next round can show the dialog again straight away.
        flop->CancelNoAnim();
    }
    // 58 different moments draw from 30 possible amounts. At least 13 distinct ones are asked for,
    // which leaves ample room for repeats but fails a result that barely moves with the clock.
    EXPECT_GT(seen.size(), 12u) << "the coins hardly vary";
}

}  // namespace
}  // namespace play
