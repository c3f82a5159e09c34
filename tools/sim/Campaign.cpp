/*
 * Plays one kind of player through the levels over simulated days, with lives, coins, diamonds and
 * star gates, and writes the result up as markdown. PlayCampaign runs a Campaign, which splits
 * each day into sittings; a sitting asks NextLevel what to play and hands it to Play until the
 * time or the lives run out. The shared profile, its database and the game clock carry the state
 * from game to game, so the clock must be set before anything that depends on the time.
 * CampaignTable formats the report, and PutCampaignSection places it in the play-test file without
 * disturbing the rest.
 */
#include "tools/sim/Campaign.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "board/Util.h"
#include "data/BaseDao.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/Economy.h"
#include "progress/GameClock.h"
#include "progress/PropertyPurchase.h"
#include "tools/sim/BotRandom.h"
#include "ui/FlopRewardDialog.h"
#include "ui/LoginRewardDialog.h"

namespace sim {

namespace {

// Midnight before the first sitting, on the game clock (a date well inside the
// range of the clock the headless game starts from).
constexpr int64_t kFirstMidnight = 1767225600LL * 1000;
constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kDay = 24 * 60 * kMinute;
// The start item a player buys with coins after losing a level: five more shots.
constexpr int kShotsItem = 102;
// The slot of StartPropertyFlags that Play raises once kShotsItem is paid for; change the two
// together.
constexpr int kShotsItemFlag = 1;

// An unknown item costs 0, which Play reads as not for sale.
float PriceOf(int id) {
    BaseData* profile = BaseData::sharedBaseData();
    profile->LoadGamePropertys();
    PropertyInfoPtr item = profile->GetPropertyInfo(id);
    return item ? item->Price : 0;
}

// Meant for a single Run: the totals, the clock and the milestones start from the constructor's
// values and are not reset.
class Campaign {
public:
    Campaign(BotPlayer& bot, BotKind kind, long seed, const CampaignPattern& pattern)
        : bot_(bot), kind_(kind), seed_(seed), pattern_(pattern) {
        report_.bot = kind;
        // Reached finds milestones by position: gates 1 to 4 sit at 0 to 3 and the last level at
        // 4. The sections add up to 120 levels, four of 20 and one of 40.
        for (int gate = 1; gate <= 4; ++gate) {
            CampaignMilestone m;
            m.name = "gate " + std::to_string(gate);
            m.sectionLevels = 20;
            report_.milestones.push_back(m);
        }
        CampaignMilestone last;
        last.name = "level 120";
        last.sectionLevels = 40;
        report_.milestones.push_back(last);
    }

    CampaignReport Run() {
        profile_ = BaseData::sharedBaseData();
        profile_->LoadUserInfo();
        profile_->LoadUserLevelDatas();
        if (!profile_->getUserInfo()) {
            report_.notes.push_back("no profile in the save");
            return report_;
        }
        // The opening balances are the baseline, so what the save already held is not counted as
        // earned.
        diamonds_ = static_cast<int>(User().Diamond);
        coins_ = static_cast<int>(User().Coin);
        // The pattern needs at least one sitting start; front() on an empty list is undefined.
        start_ = kFirstMidnight + pattern_.sittingStarts.front() * kMinute;
        now_ = start_;
        for (int day = 0; day < pattern_.maxDays && !finished_; ++day) {
            bool first = true;
            for (int startMinute : pattern_.sittingStarts) {
                // A sitting that overran pushes the next one back, so the clock does not run
                // backwards. With starts at minutes 480 and 485 and sittings of ten minutes, a
                // first one played to its end makes the second begin at 490 or later, still at
                // full length.
                const int64_t begin = std::max(now_, kFirstMidnight + day * kDay + startMinute * kMinute);
                Sitting(begin, begin + pattern_.sittingMinutes * kMinute, first);
                first = false;
                if (finished_) break;
            }
        }
        Summary();
        return report_;
    }

private:
    // Run has made sure the profile exists before anything calls this.
    DBUserInfo& User() { return *profile_->getUserInfo(); }

    // Keeps the campaign's time and the game's clock in step.
    void SetNow(int64_t millis) {
        now_ = millis;
        GameClock::SetForTest(now_);
    }

    // Diamonds gained since the last look (earned) are counted once.
    void CountDiamonds() {
        // Reloads the profile and compares it with the last look. A fall just lowers the baseline,
        // so spending has to be booked by whoever spends, and before new income arrives, or the
        // two would cancel out.
        profile_->LoadUserInfo();
        const int have = static_cast<int>(User().Diamond);
        if (have > diamonds_) report_.diamondsEarned += have - diamonds_;
        diamonds_ = have;
        const int coins = static_cast<int>(User().Coin);
        if (coins > coins_) report_.coinsEarned += coins - coins_;
        coins_ = coins;
    }

    // The start screen's once-a-day reward: the streak goes on from yesterday
    // or starts again, and today's card pays.
    void LoginReward() {
        BaseDao* dao = BaseDao::instance();
        DBUserInfo& u = User();
        const int today = DataModel::sharedDataModel()->GetDate();
        // Days since the last reward: zero or less means it was already taken, one continues the
        // streak, and a longer gap restarts it at 0.
        const long diff = long(today) - u.LoginRewardTime;
        if (diff <= 0) return;
        if (diff != 1) {
            dao->UpdateUserContinuousLogin(0);
            u.ContinuousLogin = 0;
        }
        dao->UpdateUserLoginRewardTime(today);
        u.LoginRewardTime = today;
        const int streak = std::max(0, u.ContinuousLogin);
        {
            // The card is chosen by the streak before today, and the streak is then stored one
            // higher. The batch's scope ends before CountDiamonds reloads the balances.
            BaseDao::WriteBatch batch(*dao);
            dao->AddCoin(float(LoginRewardItem::RewardCoins(streak)));
            if (const int diamonds = economy::LoginRewardDiamonds(streak)) dao->AddDiamond(float(diamonds));
            dao->UpdateUserContinuousLogin(streak + 1);
        }
        ++report_.loginRewards;
        CountDiamonds();
    }

    // The level the player plays next, or 0 when the campaign is over. Opens
    // a gate on the way when the stars or the diamonds allow.
    int NextLevel() {
        // A record for the last level ends the campaign. Otherwise the player goes on at the
        // frontier unless a closed gate stands there, which is tried with stars first, then with
        // diamonds, and failing both sends the player back to replay a level.
        if (profile_->GetUserLevleInfo(BaseData::kLastLevel)) return 0;
        const int frontier = User().Level;
        for (int gate = 1; gate <= 4; ++gate) {
            if (BaseData::GateLevel(gate) != frontier || profile_->IsGateOpen(gate)) continue;
            if (profile_->GetUnLevelLock(frontier) > 0) {
                profile_->OpenGate(gate);
                Reached(gate - 1, false);
                return frontier;
            }
            const float price = PriceOf(200);
            if (User().Diamond >= price) {
                const PurchaseOutcome bought = BuyPropertyFlow(200, false);
                if (bought.Status == 0) {
                    profile_->OpenGate(gate);
                    // Booked before Reached, which copies the running totals into the milestone.
                    report_.diamondsSpent += static_cast<int>(price);
                    CountDiamonds();
                    Reached(gate - 1, true);
                    return frontier;
                }
            }
            ++closedGateVisits_;
            // Gives 0 when every earlier level already has three stars; Sitting then ends the
            // campaign as stuck.
            return ReplayForStars(frontier);
        }
        return frontier;
    }

    // The passed level below `frontier` with the fewest stars (the latest of those).
    int ReplayForStars(int frontier) {
        // Walks down from the frontier and takes a level only when it has strictly fewer stars, so
        // the latest of equals wins: with 2 stars on level 19 and 1 on both 18 and 17, level 18 is
        // chosen. A missing record counts as no stars.
        int best = 0, bestStars = 4;
        for (int level = frontier - 1; level >= 1; --level) {
            UserLevelInfoPtr info = profile_->GetUserLevleInfo(level);
            const int stars = info ? info->Star : 0;
            if (stars < bestStars) {
                best = level;
                bestStars = stars;
            }
        }
        return bestStars < 3 ? best : 0;
    }

    void Reached(int index, bool paid) {
        CampaignMilestone& m = report_.milestones[index];
        // The first arrival stands; later calls for the same milestone change nothing.
        if (m.reached) return;
        m.reached = true;
        m.paid = paid;
        m.plays = report_.plays;
        m.failed = report_.failed;
        // Plays since the previous milestone: reaching gate 1 after 30 plays and gate 2 after 75
        // gives the second section 45.
        m.sectionPlays = report_.plays - lastMilestonePlays_;
        lastMilestonePlays_ = report_.plays;
        m.days = static_cast<double>(now_ - start_) / static_cast<double>(kDay);
        m.waitingHours = waiting_ / 3600000.0;
        m.diamondsEarned = report_.diamondsEarned;
        m.diamondsSpent = report_.diamondsSpent;
        m.stars = BaseDao::instance()->GetSumStar();
    }

    void Sitting(int64_t begin, int64_t end, bool firstOfDay) {
        SetNow(begin);
        if (firstOfDay) LoginReward();
        // The end is checked between games, so the last game of a sitting may run past it.
        while (now_ < end && !finished_) {
            profile_->CalculateHealth();
            if (!profile_->IsHaveHealth()) {
                // Without lives the rest of the sitting counts as waiting; the hours between
                // sittings do not. The lives offer is not bought here, only compared with the
                // diamonds in hand.
                waiting_ += end - now_;
                if (User().Diamond < PriceOf(1)) ++livesOfferShort_;
                return;
            }
            const int level = NextLevel();
            if (level == 0) {
                finished_ = true;
                // NextLevel gives 0 both for a finished campaign and for a player with nothing
                // left to replay; the last level's record tells them apart.
                if (profile_->GetUserLevleInfo(BaseData::kLastLevel)) Reached(4, false);
                else report_.notes.push_back("stuck at level " + std::to_string(User().Level));
                return;
            }
            Play(level);
        }
    }

    void Play(int level) {
        BaseDao* dao = BaseDao::instance();
        // The start dialog: five more shots for coins after a lost try, then the
        // start button spends the life.
        const float itemPrice = PriceOf(kShotsItem);
        LevelDataPtr config = profile_->GetLevelData(level);
        // A negative shot count means no limit, where extra shots would be of no use.
        const bool limited = config && config->getShootBubbleCount() >= 0;
        // The payment stands last in the condition, so coins are taken only when the level was
        // just lost, has a shot limit and the price can be met.
        if (lostLast_ == level && limited && itemPrice > 0 && User().Coin >= itemPrice && dao->ConsumptionCoin(itemPrice) == 0) {
            User().Coin -= itemPrice;
            // Lowers the baseline at once, so that the game's own coins count in full: from 120
            // coins with an item at 50, ending at 95 is 25 earned, not a loss.
            coins_ = static_cast<int>(User().Coin);
            report_.coinsSpent += static_cast<int>(itemPrice);
            profile_->StartPropertyFlags[kShotsItemFlag] = true;
            ++report_.startItems;
        }
        profile_->ReduceAndSaveHealthData();
        ++report_.plays;
        ++playsOf_[level];
        bot_.SetClockBase(now_);
        // The play count, already raised for this game, serves as the run number, so replays of
        // one level get different seeds.
        const RunResult r = bot_.PlayLevel(level, kind_, GameSeed(seed_, level, report_.plays));
        // The flags last for one game; left up, they would give the next one an item nobody paid
        // for.
        for (bool& flag : profile_->StartPropertyFlags) flag = false;
        // The clock has moved on during the game; the time a player spends around a game is added
        // on top.
        SetNow(GameClock::NowMillis() + pattern_.secondsAround * 1000LL);
        if (!r.played) {
            report_.notes.push_back("level " + std::to_string(level) + " does not exist");
            finished_ = true;
            return;
        }
        if (!r.passed) {
            ++report_.failed;
            lostLast_ = level;
        } else {
            lostLast_ = 0;
            // The card flip after a pass with a star: the first card turned pays.
            if (r.stars >= 1) {
                dao->AddCoin(float(FlopRewardDialog::kLeastCoins + Util::getRandomNumber(FlopRewardDialog::kCoinSpread)));
            }
        }
        // Fetches the records the game just saved, which NextLevel and ReplayForStars read to
        // choose the next level.
        profile_->LoadUserLevelDatas();
        CountDiamonds();
    }

    void Summary() {
        report_.frontier = User().Level;
        report_.days = static_cast<double>(now_ - start_) / static_cast<double>(kDay);
        report_.waitingHours = waiting_ / 3600000.0;
        if (!finished_) report_.notes.push_back("level 120 not passed in " + std::to_string(pattern_.maxDays) + " days");
        std::vector<std::pair<int, int>> most;
        // Plays come first in the pair so that sorting through reverse iterators puts the most
        // played level on top, the higher level first among equals.
        for (const auto& [level, plays] : playsOf_) most.emplace_back(plays, level);
        std::sort(most.rbegin(), most.rend());
        std::string hardest;
        // Lists at most five levels, each with four plays or more; "17 (9)" is level 17 played
        // nine times.
        for (size_t i = 0; i < most.size() && i < 5 && most[i].first >= 4; ++i)
            hardest += (hardest.empty() ? "" : ", ") + std::to_string(most[i].second) + " (" + std::to_string(most[i].first) + ")";
        if (!hardest.empty()) report_.notes.push_back("the levels played most: " + hardest);
        if (closedGateVisits_ > 0)
            report_.notes.push_back(std::to_string(closedGateVisits_) +
                                    " plays at a closed gate the diamonds could not buy (replays for stars)");
        if (livesOfferShort_ > 0)
            report_.notes.push_back(std::to_string(livesOfferShort_) +
                                    " sittings ended without lives and too few diamonds for the lives offer");
    }

    BotPlayer& bot_;
    BotKind kind_;
    long seed_;
    CampaignPattern pattern_;
    CampaignReport report_;
    BaseData* profile_ = nullptr;
    int64_t start_ = 0, now_ = 0;
    // Milliseconds of sittings spent without lives.
    int64_t waiting_ = 0;
    bool finished_ = false;
    // The balances at the last look, against which CountDiamonds measures gains.
    int diamonds_ = 0, coins_ = 0;
    // The level lost in the latest play, 0 after a pass; Play offers the start item when the same
    // level comes up again.
    int lostLast_ = 0;
    int lastMilestonePlays_ = 0;
    int closedGateVisits_ = 0, livesOfferShort_ = 0;
    std::map<int, int> playsOf_;
};

}  // namespace

CampaignReport PlayCampaign(BotPlayer& bot, BotKind kind, long seed, const CampaignPattern& pattern) {
    CampaignReport report = Campaign(bot, kind, seed, pattern).Run();
    // Without this, later games of the same bot would keep starting at the campaign's last clock
    // time.
    bot.SetClockBase(-1);
    return report;
}

std::string CampaignTable(const CampaignReport& r) {
    std::string out = "| " + std::string(BotName(r.bot)) +
                      " | plays | failed | plays of the section (levels) | day | hours without lives | "
                      "diamonds earned | diamonds spent | stars | opened by |\n"
                      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";
    char row[256];
    for (const CampaignMilestone& m : r.milestones) {
        if (!m.reached) {
            std::snprintf(row, sizeof row, "| %s | not reached | | | | | | | | |\n", m.name.c_str());
        } else {
            // The last milestone has no gate, and is told apart by the name the constructor gave
            // it.
            std::snprintf(row, sizeof row, "| %s | %d | %d | %d (%d) | %.1f | %.1f | %d | %d | %d | %s |\n", m.name.c_str(),
                          m.plays, m.failed, m.sectionPlays, m.sectionLevels, m.days, m.waitingHours, m.diamondsEarned,
                          m.diamondsSpent, m.stars,
                          m.name == "level 120" ? "-" : m.paid ? "diamonds" : "stars");
        }
        out += row;
    }
    std::snprintf(row, sizeof row,
                  "\nIn all: %d plays (%d failed), %.1f days, %.1f hours without lives, diamonds %d earned and %d "
                  "spent, coins %d earned and %d spent, %d start items, %d login rewards; frontier level %d.\n",
                  r.plays, r.failed, r.days, r.waitingHours, r.diamondsEarned, r.diamondsSpent, r.coinsEarned,
                  r.coinsSpent, r.startItems, r.loginRewards, r.frontier);
    out += row;
    for (const std::string& note : r.notes) out += "- " + note + "\n";
    return out;
}

// Replaces the section when its heading is there; otherwise puts it ahead of the level table, or
// at the end when there is no table. It must not go after the table's start, since PlaytestTable
// keeps only numbered rows from there on.
std::string WithCampaignSection(const std::string& existing, const std::string& heading, const std::string& body) {
    std::vector<std::string> lines;
    std::istringstream in(existing);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // A deeper heading such as "#### " stays inside the section. The campaign's own "| level 120
    // |" row does not match the table's prefix either, so it is replaced along with the rest.
    auto endsSection = [](const std::string& line) {
        return line.compare(0, 4, "### ") == 0 || line.compare(0, 3, "## ") == 0 || line.compare(0, 9, "| level |") == 0;
    };
    std::string out;
    size_t i = 0;
    bool placed = false;
    for (; i < lines.size(); ++i) {
        if (!placed && lines[i] == heading) {
            out += heading + "\n\n" + body + "\n";
            placed = true;
            for (++i; i < lines.size() && !endsSection(lines[i]); ++i) {
            }
            // Steps back so that the outer loop's increment lands on the line that ended the
            // section, which must still be copied.
            --i;
            continue;
        }
        if (!placed && lines[i].compare(0, 9, "| level |") == 0) {
            out += heading + "\n\n" + body + "\n";
            placed = true;
        }
        out += lines[i] + "\n";
    }
    if (!placed) out += "\n" + heading + "\n\n" + body;
    return out;
}

bool PutCampaignSection(const std::string& path, BotKind kind, const std::string& table, long seed,
                        const CampaignPattern& pattern, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A size that cannot be read, as for a file not there yet, is no error: the text then stays
    // empty and the section starts a new file.
    if (!ec && size > (1u << 20)) {
        error = path + " is over a megabyte: not a play-test table, left alone";
        return false;
    }
    std::string existing;
    {
        std::ifstream in(path);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        existing = text.str();
    }
    std::string times;
    for (int m : pattern.sittingStarts) {
        char t[16];
        // Minutes of the day become clock times joined by commas: 480 and 1205 give "8:00,20:05".
        std::snprintf(t, sizeof t, "%s%d:%02d", times.empty() ? "" : ",", m / 60, m % 60);
        times += t;
    }
    char how[256];
    std::snprintf(how, sizeof how,
                  "`bubbles-sim --campaign --bot %s --seed %ld --sittings %s --sitting-minutes %d --days %d`\n\n",
                  BotName(kind), seed, times.c_str(), pattern.sittingMinutes, pattern.maxDays);
    const std::string heading = std::string("### Campaign of the ") + BotName(kind) + " player";
    // The command line goes in above the table, so the section itself tells how to play the same
    // campaign again.
    const std::string text = WithCampaignSection(existing, heading, how + table);
    std::ofstream out(path, std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace sim
