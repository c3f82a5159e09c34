// Another program holds the save's write lock while the player is paid or
// pays: each flow says so in one line, shows nothing as paid, and the game's
// memory and the save agree afterwards, with the reward still there to take.
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "board/BaseDataBoard.h"
#include "data/BaseDao.h"
#include "data/SaveTransfer.h"
#include "data/UserDbKey.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"
#include "gameplay/GameLayerDialog.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tests/play/InfoDialogFixture.h"
#include "ui/DialogFactory.h"
#include "ui/FlopRewardDialog.h"
#include "ui/BuyPropertyDialog.h"
#include "ui/GameResultDialog.h"
#include "ui/LevelLockItem.h"
#include "ui/LevelLayer.h"
#include "ui/LoginRewardDialog.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NoticeDialog.h"
#include "ui/StartGameDialog.h"

namespace play {
namespace {

// Drives the game's paying and spending dialogs with simulated taps and compares two text
// snapshots of the player's profile, one built from BaseData's memory and one from queries through
// BaseDao. The first test opens a flow, snapshots it, locks the database over a second connection
// and taps, then taps again once the lock is gone; the second runs a wider list of flows with no
// lock. The helpers share lock_, which HoldSaveLock fills and ReleaseSaveLock clears. InSave is
// called only while the lock is free, because an exclusive transaction can shut out readers as
// well as writers.
class RefusedWriteTest : public InfoDialogFixture {
protected:
    // The lock goes before the fixture's own teardown, so a test that ends early cannot carry an
    // open transaction into it. After a normal release this does nothing.
    void TearDown() override {
        ReleaseSaveLock();
        InfoDialogFixture::TearDown();
    }
    // As a second program inside a transaction of its own would.
    void HoldSaveLock() {
        const std::string path = dataDir() + "/kqgame3.db";
        // SQLite normally hands back a handle even when the open fails, so ReleaseSaveLock still
        // has something to close after a failed assertion here.
        ASSERT_EQ(sqlite3_open(path.c_str(), &lock_), SQLITE_OK);
        // The key must take the same form the save was encrypted with: the passphrase where the
        // key is derived on each open, otherwise the raw key for this path.
        const std::string key = data::UserDbKey::DerivesOnEveryOpen() ? data::UserDbKey::Passphrase()
                                                                       : data::UserDbKey::RawKeyFor(path);
        // The key has to be set before the first statement on the connection. A wrong key is not
        // reported here but by the next statement, the first to read the file.
        ASSERT_EQ(sqlite3_key(lock_, key.data(), int(key.size())), SQLITE_OK);
        // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first read or
        // write and leave the game free to save.
        ASSERT_EQ(sqlite3_exec(lock_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void ReleaseSaveLock() {
        // Tests release the lock themselves and TearDown calls this again, so a second call has to
        // be harmless.
        if (!lock_) return;
        sqlite3_exec(lock_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(lock_);
        lock_ = nullptr;
    }
    // Returns an empty string when no notice is on screen. A dialog the factory still knows may
    // have been taken down, so its parent decides whether it counts as shown.
    static std::string NoticeShown() {
        auto* notice = static_cast<NoticeDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice));
        return notice && notice->getParent() && notice->getMessageLabel() ? notice->getMessageLabel()->getString()
                                                                          : std::string();
    }
    static void CloseNotice() {
        if (CCBaseDialog* notice = DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice))
            if (notice->getParent()) notice->CancelNoAnim();
    }
    // The profile in memory and in the save: level reached, lives, coins,
    // diamonds, streak, reward day and the results stored.
    static std::string Profile(const DBUserInfoPtr& u, const UserLevelDictPtr& levels) {
        if (!u) return "no profile";
        std::string out = "level " + std::to_string(u->Level) + ", lives " + std::to_string(u->Health) + ", coins " +
                          std::to_string(int(u->Coin)) + ", diamonds " + std::to_string(int(u->Diamond)) +
                          ", streak " + std::to_string(u->ContinuousLogin) + ", day " +
                          std::to_string(u->LoginRewardTime) + ", results";
        // A level with 3 stars passed once adds " 1:3/1" for level 1. A null dictionary reads the
        // same as an empty one, and the score is left out, so a change in score alone does not
        // show.
        if (levels)
            for (const auto& e : *levels)
                out += " " + std::to_string(e.first) + ":" + std::to_string(e.second->Star) + "/" +
                       std::to_string(e.second->PassCount);
        return out;
    }
    // Reads BaseData as it stands, without reloading it, so a payment left in memory after a
    // refused write shows up as a difference.
    static std::string InMemory() {
        BaseData* d = BaseData::sharedBaseData();
        return Profile(d->getUserInfo(), d->getUserLevelData());
    }
    static std::string InSave() {
        BaseDao* dao = BaseDao::instance();
        return Profile(dao->QueryUserInfo(), dao->QueryLevelInfo());
    }

    // Null whenever no lock is held; otherwise this fixture owns the connection and must close it.
    sqlite3* lock_ = nullptr;
};

// Each flow, run once under the lock and once more after it is let go: the
// first time nothing is paid, shown or kept; the retry pays as usual.
TEST_F(RefusedWriteTest, EachPaymentUnderAHeldLockIsRefusedSaidAndKeptOutOfMemory) {
    // The factory is made anew at every launch.
    auto factory = [] { return DialogFactory::GetInstance(); };
    struct Case {
        const char* flow;
        std::function<void()> open;   // before the lock: the dialog up
        std::function<void()> act;    // the player's tap (under the lock, then again without)
        // Gets true after the run under the lock and false after the retry. It may also clear away
        // what the refused run left, so that act can run a second time.
        std::function<void(bool refused)> check;
    };
    const Case cases[] = {
        {"the result dialog of a pass at the frontier",
         [&] {
             OpenLevel(1);
             // The life is spent before the snapshot is taken, so it belongs to the state a
             // refused pass must leave alone. The paid pass then shows 1 life and 520 coins.
             ASSERT_TRUE(BaseData::sharedBaseData()->ReduceAndSaveHealthData());
         },
         [&] {
             // These settings stand in for playing the level to a three-star score. They are made
             // in act rather than open so that the retry gets them again.
             BaseData::sharedBaseData()->getLevelData()->setPassType(2);
             Board()->setAllScore(Board()->GetStarScore(3));
             Board()->setIsPlayingGame(false);
             factory()->ShowGameResultDialog(Screen()->getGameLayer());
             StepFrames(60 * 3);  // the wait before the card flip, or the notice in its place
         },
         [&](bool refused) {
             auto* result = static_cast<GameResultDialog*>(factory()->getDialog(DialogFactory::kGameResult));
             ASSERT_NE(result, nullptr);
             EXPECT_EQ(result->getPassStored(), !refused);
             EXPECT_EQ(result->getCoinsWon(), refused ? 0 : 520);
             EXPECT_EQ(result->getReward(kRewardCoin)->getCountLabel()->getString(), refused ? "0" : "520");
             EXPECT_EQ(result->getReward(kRewardLife)->getCountLabel()->getString(), refused ? "0" : "1");
             EXPECT_EQ(result->getHasNextLevel(), !refused);
             EXPECT_EQ(BaseData::sharedBaseData()->getCurrentLevel(), refused ? 1 : 2);
             CCBaseDialog* flop = factory()->getDialog(DialogFactory::kFlopReward);
             EXPECT_EQ(flop && flop->getParent(), !refused)
                 << "no card to turn for a pass the save did not take";
             // The refused result is taken down here because act shows the result dialog again for
             // the retry.
             if (refused) result->CancelNoAnim();
         }},
        {"the daily reward",
         [&] {
             factory()->ShowReceiveLoginRewardDialog(map());
             WaitShown();
         },
         [&] { TapNode(ChildOf<LoginRewardDialog>(map())->getReceiveButton()); },
         [&](bool refused) {
             LoginRewardDialog* reward = ChildOf<LoginRewardDialog>(map());
             ASSERT_NE(reward, nullptr);
             EXPECT_EQ(reward->getPaidCoins(), refused ? 0 : 100);
             EXPECT_EQ(reward->getReceiveButton()->isEnabled(), refused) << "left to be tried again";
         }},
        {"the card flip",
         [&] {
             factory()->ShowFlopRewardDialog(map());
             WaitShown();
         },
         [&] {
             auto* flop = static_cast<FlopRewardDialog*>(factory()->getDialog(DialogFactory::kFlopReward));
             TapNode(flop->getCardBack(1));
         },
         [&](bool refused) {
             auto* flop = static_cast<FlopRewardDialog*>(factory()->getDialog(DialogFactory::kFlopReward));
             EXPECT_EQ(flop->isFlopped(), !refused);
             // The amount won is not fixed by this test, so only whether something was won is
             // compared.
             EXPECT_EQ(flop->getWonCoins() > 0, !refused);
             EXPECT_TRUE(flop->getContinueButton()->isVisible()) << "the player can leave it";
         }},
        {"the start button",
         [&] {
             BaseData::sharedBaseData()->setCurrentLevel(1);
             factory()->ShowStartGameDialog(map(), 1);
             StepFrames(60);
         },
         [&] {
             auto* start = static_cast<StartGameDialog*>(factory()->getDialog(DialogFactory::kStartGame));
             TapNode(start->getStartButton());
             StepFrames(120);
         },
         [&](bool refused) {
             // No level has been opened since the relaunch, so a screen can only come from this
             // button.
             EXPECT_EQ(Screen() != nullptr, !refused) << "the level opens on a spent life only";
             EXPECT_EQ(BaseData::sharedBaseData()->getUserInfo()->Health, refused ? 5 : 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        Relaunch();
        c.open();
        // Taken after open, which may itself change the profile, as the spent life in the first
        // case does. Memory and save must already agree, or the later comparisons would prove
        // nothing.
        const std::string before = InMemory();
        ASSERT_EQ(before, InSave());
        HoldSaveLock();
        c.act();
        EXPECT_EQ(NoticeShown(), DataModel::sharedDataModel()->GetString("save_refused"));
        c.check(true);
        EXPECT_EQ(InMemory(), before) << "the game keeps what the save keeps";
        // The save is read back only after the release; until then memory alone is compared with
        // the snapshot.
        ReleaseSaveLock();
        EXPECT_EQ(InSave(), before);
        // The old notice has to be gone before the retry, or the check for an empty notice would
        // find the refusal's text.
        CloseNotice();
        StepFrames(30);

        // The flow is not opened again: the retry starts from whatever the refusal left on screen.
        c.act();
        EXPECT_EQ(NoticeShown(), "");
        c.check(false);
        // Both checks are needed: the first shows that something was paid, the second that it
        // reached the save as well as memory.
        EXPECT_NE(InMemory(), before);
        EXPECT_EQ(InMemory(), InSave());
    }
}

// Every flow that pays or spends, through the real dialogs: the payment and
// what it buys land together, and the game's memory is the save afterwards.
// scripts/soak-payments.sh runs one flow (BUBBLES_PAYFLOW) in a process that
// is killed at each of its writes and syncs to the save (BUBBLES_KILL_ARMED is
// set around the tap), then checks the save is the one from before or after.
TEST_F(RefusedWriteTest, EachPaymentLandsWithWhatItBuys) {
    auto factory = [] { return DialogFactory::GetInstance(); };
    // Expects the offer to be up already, opened by an earlier tap or by the flow's setup, and
    // gives it 45 frames before tapping.
    auto tapBuy = [&] {
        auto* offer = static_cast<BuyPropertyDialog*>(factory()->getDialog(DialogFactory::kBuyProperty));
        StepFrames(45);
        TapNode(offer->getBuyButton());
        StepFrames(30);
    };
    auto openStart = [&] {
        BaseData::sharedBaseData()->setCurrentLevel(1);
        factory()->ShowStartGameDialog(map(), 1);
        StepFrames(60);
    };
    // Looks the dialog up on each call, since every flow relaunches the game and a pointer kept
    // from an earlier one would be stale.
    auto start = [&] { return static_cast<StartGameDialog*>(factory()->getDialog(DialogFactory::kStartGame)); };
    struct Flow {
        const char* name;
        std::function<void()> open, act;
    };
    const Flow flows[] = {
        {"gate",
         [&] {
             // Builds a player who has passed level 20, reached level 21 and holds 45 added
             // diamonds. These writes bypass BaseData, so both loads below are needed before
             // memory matches the save, and the map is then rebuilt from them.
             BaseDao* dao = BaseDao::instance();
             UserLevelInfo info;
             info.ID = 20;
             info.Star = 1;
             info.Score = 1000;
             info.PassCount = 1;
             ASSERT_EQ(dao->InsertLevelInfo(info), 0);
             ASSERT_EQ(dao->UpdateUserLevelInfo(21), 0);
             ASSERT_EQ(dao->AddDiamond(45), 0);
             BaseData::sharedBaseData()->LoadUserInfo();
             BaseData::sharedBaseData()->LoadUserLevelDatas();
             map()->CreateUI();
             map()->UpdateMapItemVisible(true);
             StepFrames(30);
         },
         [&] {
             LevelLockItem* gate = map()->getGateItem(1);
             // The gate's position is relative to the tiled map, while Tap takes screen
             // coordinates.
             const eng::Vec2 p = map()->getTiledMap()->convertToWorldSpace(gate->getPosition());
             Tap(p.x, p.y);
             tapBuy();
         }},
        {"daily reward", [&] { factory()->ShowReceiveLoginRewardDialog(map()); WaitShown(); },
         [&] { TapNode(ChildOf<LoginRewardDialog>(map())->getReceiveButton()); }},
        {"result",
         [&] { OpenLevel(1); },
         [&] {
             BaseData::sharedBaseData()->getLevelData()->setPassType(2);
             Board()->setAllScore(Board()->GetStarScore(3));
             Board()->setIsPlayingGame(false);
             factory()->ShowGameResultDialog(Screen()->getGameLayer());
             StepFrames(30);
         }},
        {"card flip", [&] { factory()->ShowFlopRewardDialog(map()); WaitShown(); },
         [&] {
             TapNode(static_cast<FlopRewardDialog*>(factory()->getDialog(DialogFactory::kFlopReward))->getCardBack(1));
         }},
        {"start button", openStart, [&] { TapNode(start()->getStartButton()); StepFrames(120); }},
        {"coin start item",
         [&] {
             ASSERT_EQ(BaseDao::instance()->AddCoin(1000), 0);
             BaseData::sharedBaseData()->LoadUserInfo();
             openStart();
         },
         [&] { TapNode(start()->getItem(0)->getButton()); }},
        {"diamond start item",
         [&] {
             ASSERT_EQ(BaseDao::instance()->AddDiamond(100), 0);
             BaseData::sharedBaseData()->LoadUserInfo();
             openStart();
             // This tap belongs to the setup: it brings up the offer, leaving only the purchase
             // itself for act.
             TapNode(start()->getItem(3)->getButton());
         },
         tapBuy},
        {"prop in a level",
         [&] {
             ASSERT_EQ(BaseDao::instance()->AddDiamond(100), 0);
             BaseData::sharedBaseData()->LoadUserInfo();
             OpenLevel(1);
             BaseData::sharedBaseData()->LoadGamePropertys();
             // Unlocked here, so the prop bought is used at once rather than explained.
             BaseData::sharedBaseData()->GetPropertyInfo(4)->MinLevel = 1;
             factory()->ShowBuyPropertyDialog(Screen()->getGameLayer(), BaseData::sharedBaseData()->GetPropertyInfo(4));
         },
         tapBuy},
    };
    const char* only = std::getenv("BUBBLES_PAYFLOW");
    const char* out = std::getenv("BUBBLES_PAYFLOW_OUT");
    for (const Flow& f : flows) {
        // The variable must equal a flow's name exactly, for example "card flip"; when it is
        // unset, every flow runs.
        if (only && std::string(only) != f.name) continue;
        SCOPED_TRACE(f.name);
        Relaunch();
        f.open();
        const std::string before = InSave();
        ASSERT_EQ(InMemory(), before);
        // Written before the tap because the process may not survive it. The temporary stream
        // closes at the end of its statement, so the path is out of its buffer by then. The
        // directory must already exist, as ofstream does not create one.
        if (out) {
            data::ExportSave(std::string(out) + "/before.json");
            std::ofstream(std::string(out) + "/data-dir") << dataDir();
        }
        // Set only around act, so the writes made by the relaunch and the setup fall outside the
        // armed stretch.
        setenv("BUBBLES_KILL_ARMED", "1", 1);
        f.act();
        unsetenv("BUBBLES_KILL_ARMED");
        EXPECT_EQ(NoticeShown(), "");
        EXPECT_NE(InSave(), before) << "paid";
        EXPECT_EQ(InMemory(), InSave());
        // Reached only when the process lives through the tap, so a killed run leaves no new
        // after.json.
        if (out) data::ExportSave(std::string(out) + "/after.json");
    }
}

}  // namespace
}  // namespace play
