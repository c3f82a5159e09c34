/*
 * Turns the profile, the star total and the clock into the texts and flags of the lives bar, then
 * passes them to the onChanged callback. UpdateHealth does the full refresh and sets the
 * countdown; ShowSurplusCoolTime counts that number down between refreshes and goes back to
 * UpdateHealth when it runs out. Diamonds are refreshed separately, by UpdateDiamondCount.
 */
#include "progress/HealthUtil.h"

#include <cstdio>

#include "data/BaseDao.h"
#include "progress/BaseData.h"
#include "progress/GameText.h"

namespace {

HealthUtil* g_healthUtil = nullptr;

std::string Format(const char* format, int v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

HealthUtil* HealthUtil::instance() {
    if (!g_healthUtil) g_healthUtil = new HealthUtil();
    return g_healthUtil;
}

void HealthUtil::ResetForTest() {
    delete g_healthUtil;
    g_healthUtil = nullptr;
}

HealthUtil::HealthUtil() = default;

std::string HealthUtil::Text(const char* key) const { return lookup_ ? lookup_(key) : GameText(key); }

void HealthUtil::Changed() {
    if (onChanged_) onChanged_(state_);
}

std::string HealthUtil::CountdownText(int seconds) {
    int minutes = seconds / 60;
    int s = seconds % 60;
    char buf[32];
    // The second format supplies the leading zero for seconds up to 9: 65 gives "1:05" and 75
    // gives "1:15".
    std::snprintf(buf, sizeof buf, s > 9 ? "%d:%d" : "%d:0%d", minutes, s);
    return buf;
}

std::string HealthUtil::DiamondText(float diamonds, const std::string& thousand, const std::string& tenThousand) {
    char buf[64];
    // 999 is written in full, 1500 becomes "1", the thousand word and "+", and 25000 becomes "2",
    // the ten-thousand word and "+". The division cuts off and does not round.
    if (diamonds < 1000) std::snprintf(buf, sizeof buf, "%.0f", double(diamonds));
    else if (diamonds < 10000) std::snprintf(buf, sizeof buf, "%d%s+", int(diamonds) / 1000, thousand.c_str());
    else std::snprintf(buf, sizeof buf, "%d%s+", int(diamonds) / 10000, tenThousand.c_str());
    return buf;
}

void HealthUtil::UpdateHealth() {
    BaseData* data = BaseData::sharedBaseData();
    // Must run before Health and PreAddTime are read, since it may change both.
    regenerating_ = data->CalculateHealth();
    DBUserInfoPtr user = data->getUserInfo();
    int health = user ? user->Health : 0;
    state_.heartFull = health > 0;
    if (regenerating_ && user) {
        // Seconds until the next life: CoolTime 600 and PreAddTime 1000 at time 1250 leave 350.
        countdown_ = user->CoolTime + user->PreAddTime - BaseData::NowSeconds();
        state_.countdownVisible = true;
        state_.countdownText = CountdownText(countdown_);
    } else {
        state_.countdownVisible = false;
    }
    state_.livesText = Format("x%d", health);
    state_.starsText = Format("%d", BaseDao::instance()->GetSumStar());
    // Ends in Changed, so the callback runs once, after the other fields are set.
    UpdateCoinCount();
}

void HealthUtil::ShowSurplusCoolTime() {
    if (!regenerating_) return;
    // Counts ticks without asking the clock. At zero, CalculateHealth credits the life and
    // UpdateHealth sets the countdown from the clock again, so late or missed ticks do not add up
    // beyond one period.
    countdown_ -= 1;
    if (countdown_ > 0) {
        state_.countdownText = CountdownText(countdown_);
        Changed();
        return;
    }
    BaseData* data = BaseData::sharedBaseData();
    DBUserInfoPtr user = data->getUserInfo();
    if (data->CalculateHealth() && user) {
        countdown_ = user->CoolTime;
        state_.countdownText = CountdownText(user->CoolTime);
    } else {
        regenerating_ = false;
    }
    UpdateHealth();
}

void HealthUtil::UpdateDiamondCount() {
    BaseData* data = BaseData::sharedBaseData();
    // The reload replaces the profile record, so the pointer is fetched after it.
    data->LoadUserInfo();
    DBUserInfoPtr user = data->getUserInfo();
    float d = user ? user->Diamond : 0;
    state_.diamondsText = DiamondText(d, Text("diamond_buy_qian"), Text("diamond_buy_wan"));
    state_.diamondsAbbreviated = d >= 1000;
    Changed();
}

void HealthUtil::UpdateCoinCount() {
    DBUserInfoPtr user = BaseData::sharedBaseData()->getUserInfo();
    float coin = user ? user->Coin : 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", double(coin));
    state_.coinsText = buf;
    state_.coinsShifted = coin > 999999;
    Changed();
}
