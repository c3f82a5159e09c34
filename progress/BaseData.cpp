/*
 * Keeps the player's records in memory in agreement with the database and applies the rules of
 * gates, lives and login rewards to them. The loaders fill the records through BaseDao, and until
 * LoadUserInfo has succeeded the profile rules answer false or -1. Changes that the save may
 * refuse are copied to memory after the write has succeeded, with a WriteBatch around writes that
 * belong together. The music and sound switches go the other way, memory first. The records also
 * serve as a backup: when the save file is remade, a handler set by the constructor writes them
 * back.
 */
#include "progress/BaseData.h"

#include <algorithm>

#include "data/BaseDao.h"
#include "data/SaveTransfer.h"
#include "engine/Log.h"
#include "media/AudioEffectManager.h"
#include "progress/GameClock.h"
#include "progress/GameText.h"

namespace {

BaseData* g_baseData = nullptr;

// The two tables run in parallel, indexed by gate - 1: gate 2 stands before level 41 and asks for
// 90 stars.
constexpr int kGateLevels[] = {21, 41, 61, 81};
constexpr int kGateStars[] = {60, 90, 120, 150};

}  // namespace

BaseData* BaseData::sharedBaseData() {
    if (!g_baseData) g_baseData = new BaseData();
    return g_baseData;
}

void BaseData::ResetForTest() {
    // The handler captured this object, so it is taken away before the delete; otherwise a save
    // remade later would call into freed memory.
    if (BaseDao* dao = BaseDao::existing()) dao->SetRecreatedHandler(nullptr);
    delete g_baseData;
    g_baseData = nullptr;
}

BaseData::BaseData() {
    BaseDao* dao = BaseDao::instance();
    settingData_ = dao->QuerySetting();
    dao->SetRecreatedHandler([this] { RestoreProfileToDisk(); });
}

// The return value is 1 even when the read failed, so callers have to look at getUserInfo(), which
// is then null.
int BaseData::LoadUserInfo() {
    userInfo_ = BaseDao::instance()->QueryUserInfo();
    if (!userInfo_) eng::Log("profile could not be read from the save");
    return 1;
}

int BaseData::LoadUserLevelDatas() {
    // Read before emptying the old results: a save remade during the read is
    // written back from them.
    UserLevelDictPtr fresh = BaseDao::instance()->QueryLevelInfo();
    // Whoever still holds the old dictionary sees it emptied. The new results are in another
    // object and have to be fetched again with getUserLevelData().
    if (userLevelData_) userLevelData_->clear();
    userLevelData_ = fresh;
    return 1;
}

int BaseData::LoadGamePropertys() {
    if (!gamePropertyDic_) {
        gamePropertyDic_ = BaseDao::instance()->ListPropertys();
        return 1;
    }
    PropertyDictPtr fresh = BaseDao::instance()->ListPropertys();
    if (!fresh) return 1;
    // The records stay the same objects: the props bar holds them and sees the new counts.
    for (auto& entry : *gamePropertyDic_) {
        // Just the ids already held are refreshed: one the save no longer lists keeps its count,
        // and one new to the save is not added.
        auto it = fresh->find(entry.first);
        if (it == fresh->end()) continue;
        entry.second->PropertyCount = it->second->PropertyCount;
        entry.second->PIsTeach = it->second->PIsTeach;
    }
    return 1;
}

// The queried record also becomes what getLevelData() returns, so asking about another level
// changes it for every reader.
LevelDataPtr BaseData::GetLevelData(int level) {
    levelData_ = BaseDao::instance()->QueryLevelConfig(level);
    return levelData_;
}

UserLevelInfoPtr BaseData::GetUserLevleInfo(int level) const {
    if (!userLevelData_) return nullptr;
    auto it = userLevelData_->find(level);
    return it == userLevelData_->end() ? nullptr : it->second;
}

PropertyInfoPtr BaseData::GetPropertyInfo(int id) const {
    if (!gamePropertyDic_) return nullptr;
    auto it = gamePropertyDic_->find(id);
    return it == gamePropertyDic_->end() ? nullptr : it->second;
}

// Changes memory alone. An id already present gets the new object, and a holder of the old one no
// longer sees refreshed counts.
bool BaseData::AddProperty(PropertyInfoPtr info) {
    if (!info || !gamePropertyDic_) return false;
    (*gamePropertyDic_)[info->ID] = info;
    return true;
}

bool BaseData::IsRepostScoreFor(float score) const {
    UserLevelInfoPtr stored = GetUserLevleInfo(currentLevel_);
    return !stored || score > float(stored->Score);
}

// With the profile at level 35, playing 35 gives true and replaying 34 gives false. Level 120
// gives false as well, since no level follows it.
bool BaseData::CheckCurrentLevel() const {
    if (!userInfo_) return false;
    return currentLevel_ < kLastLevel && currentLevel_ >= userInfo_->Level;
}

// Level 41 gives 2 with 90 stars and -1 with 89. The sum is asked of the database, not taken from
// the results in memory, and whether the gate was already opened plays no part.
int BaseData::GetUnLevelLock(int level) const {
    for (int gate = 1; gate <= 4; ++gate) {
        if (level != kGateLevels[gate - 1]) continue;
        return BaseDao::instance()->GetSumStar() >= kGateStars[gate - 1] ? gate : -1;
    }
    return 0;
}

int BaseData::GateLevel(int gate) { return (gate >= 1 && gate <= 4) ? kGateLevels[gate - 1] : 0; }

// LockLevel is the level of the highest gate opened, so 61 means gates 1 to 3 are open. The test
// above 0 keeps out unknown gates, whose level of 0 a LockLevel of 0 would satisfy.
bool BaseData::IsGateOpen(int gate) const {
    return userInfo_ && GateLevel(gate) > 0 && userInfo_->LockLevel >= GateLevel(gate);
}

// For gate 1 the level before is 20: a profile at 19 is refused, one at 21 is accepted, and one at
// exactly 20 needs a stored result with a star for level 20.
bool BaseData::CanAskGate(int gate) const {
    if (!userInfo_ || GateLevel(gate) == 0) return false;
    int before = GateLevel(gate) - 1;
    if (userInfo_->Level < before) return false;
    if (userInfo_->Level > before) return true;
    UserLevelInfoPtr result = GetUserLevleInfo(before);
    return result && result->Star >= 1;
}

bool BaseData::OpenGate(int gate) {
    int level = GateLevel(gate);
    if (level == 0) return false;
    // A gate bought with diamonds was stored with its payment.
    if (userInfo_ && userInfo_->LockLevel >= level) return true;
    // One number stands for all gates, so opening gate 3 opens the lower ones with it. The DAO
    // answers 0 for success.
    if (BaseDao::instance()->UpdateUserLocklevel(level) != 0) {
        eng::Log("gate %d: opening it was refused by the save; it stays shut", gate);
        return false;
    }
    if (userInfo_) userInfo_->LockLevel = level;
    return true;
}

int BaseData::NowSeconds() { return int(GameClock::NowMillis() / 1000); }

bool BaseData::IsHaveHealth() const { return userInfo_ && userInfo_->Health > 0; }

bool BaseData::ReduceAndSaveHealthData() {
    if (!userInfo_) return false;
    BaseDao* dao = BaseDao::instance();
    // The new values are worked out on a copy, so a refused batch leaves the record as it was.
    // From 5 of 5 the stock goes to 4 and the count starts now; from 4 of 5 the running count is
    // kept; from 7 of 5 no count starts yet.
    DBUserInfo next = *userInfo_;
    // Regeneration is counted from the moment the stock first drops below full.
    if (next.Health == next.MaxHealth) next.PreAddTime = NowSeconds();
    next.Health = std::max(next.Health - 1, 0);
    BaseDao::WriteBatch batch(*dao);
    if (next.PreAddTime != userInfo_->PreAddTime) dao->UpdateUserPreAddTimeInfo(next.PreAddTime);
    dao->UpdateUserHealthInfo(next.Health);
    if (batch.Commit() != 0) {
        eng::Log("lives: spending a life was refused by the save; lives stay at %d", userInfo_->Health);
        return false;
    }
    // Has to come before the new Health is copied in: it asks whether there was a life to take. At
    // 0 the stock stays at 0 and nothing is owed.
    lifeOwed_ = userInfo_->Health > 0;
    userInfo_->PreAddTime = next.PreAddTime;
    userInfo_->Health = next.Health;
    return true;
}

// Spending from 7 of 5 leaves 6, and a win makes it 7 again. If 5 of 5 dropped to 4 and
// regeneration refilled it, lifeOwed_ is already cleared and the win writes nothing.
bool BaseData::AddAndSaveHealthData() {
    if (!userInfo_) return false;
    // The life spent on the level comes back whole, also over the maximum
    // (lives bought beyond it stay bought). Only a life that regeneration has
    // already returned in its place is not given twice.
    if (userInfo_->Health >= userInfo_->MaxHealth && !lifeOwed_) return true;
    const int health = userInfo_->Health + 1;
    if (BaseDao::instance()->UpdateUserHealthInfo(health) != 0) {
        eng::Log("lives: the life won back was refused by the save");
        return false;
    }
    lifeOwed_ = false;
    userInfo_->Health = health;
    return true;
}

bool BaseData::CalculateHealth() {
    if (!userInfo_) return false;
    DBUserInfo& u = *userInfo_;
    // At or over the maximum nothing regenerates. The old PreAddTime may stay, because
    // ReduceAndSaveHealthData sets a new one when the stock leaves full.
    if (u.Health >= u.MaxHealth) return false;
    BaseDao* dao = BaseDao::instance();
    int now = NowSeconds();
    int elapsed = now - u.PreAddTime;
    int health = u.Health;
    int preAddTime = u.PreAddTime;
    if (elapsed < 0) {
        // The device clock went back; counting from a moment in the future would
        // hold lives back for as long, so the count restarts now.
        eng::Log("lives: clock is behind the stored regeneration time; restarting the count");
        preAddTime = now;
    } else if (u.CoolTime > 0 && elapsed >= u.CoolTime) {
        // Whole periods are paid and the rest carries over. With a CoolTime of 600, 1500 seconds
        // passed and 2 of 5 lives, two periods give 4 lives and PreAddTime moves on by 1200, so
        // 300 seconds already count towards the next life.
        int periods = elapsed / u.CoolTime;
        health = int(std::min<long long>(static_cast<long long>(u.Health) + periods, u.MaxHealth));
        preAddTime += periods * u.CoolTime;
    }
    if (health != u.Health || preAddTime != u.PreAddTime) {
        // The lives come back with their moment or not at all; a refused write
        // leaves them to the next count.
        BaseDao::WriteBatch batch(*dao);
        dao->UpdateUserPreAddTimeInfo(preAddTime);
        if (health != u.Health) dao->UpdateUserHealthInfo(health);
        if (batch.Commit() == 0) {
            u.Health = health;
            u.PreAddTime = preAddTime;
            if (u.Health >= u.MaxHealth) lifeOwed_ = false;  // refilled: the spent life is back
        } else {
            eng::Log("lives: the lives regenerated were refused by the save; counted again later");
        }
    }
    // Reads the record, not the computed value, so after a refused write the answer is still true.
    return u.Health < u.MaxHealth;
}

// With day 100 collected, day 101 gives the stored streak, day 103 gives 0, and day 100 or a clock
// set back gives -1. The lower bound of 0 keeps a negative stored streak from being taken for
// "already collected".
int BaseData::DueLoginStreak(int today) const {
    if (!userInfo_) return -1;
    const long diff = long(today) - userInfo_->LoginRewardTime;
    if (diff <= 0) return -1;
    // A day was skipped: the streak starts again.
    return diff == 1 ? std::max(0, userInfo_->ContinuousLogin) : 0;
}

// The streak is stored as given and DueLoginStreak hands it back the next day, so the caller
// passes the index that is due next, not the one being paid.
bool BaseData::CollectLoginReward(int today, int coins, int streak, int diamonds) {
    if (!userInfo_) return false;
    BaseDao* dao = BaseDao::instance();
    // The day is used up only together with its coins (and diamonds) and the
    // streak it advances: a game closed before collecting is offered the
    // reward again.
    BaseDao::WriteBatch batch(*dao);
    dao->AddCoin(float(coins));
    if (diamonds > 0) dao->AddDiamond(float(diamonds));
    dao->UpdateUserContinuousLogin(streak);
    dao->UpdateUserLoginRewardTime(today);
    if (batch.Commit() != 0) {
        eng::Log("login reward: the %d coins of day %d were refused by the save; still due", coins, today);
        return false;
    }
    userInfo_->Coin += float(coins);
    if (diamonds > 0) userInfo_->Diamond += float(diamonds);
    userInfo_->ContinuousLogin = streak;
    userInfo_->LoginRewardTime = today;
    return true;
}

// Each result is kept twice, as the pointer to the shared object and as a copy of its contents,
// because Restore needs both. hadLevels tells a dictionary that was not loaded from an empty one.
BaseData::ProfileCheckpoint BaseData::Checkpoint() const {
    ProfileCheckpoint cp;
    if (userInfo_) cp.user = *userInfo_;
    cp.hadLevels = userLevelData_ != nullptr;
    if (userLevelData_)
        for (const auto& entry : *userLevelData_)
            if (entry.second) cp.levels[entry.first] = {entry.second, *entry.second};
    cp.currentLevel = currentLevel_;
    cp.enterLevel = enterLevel_;
    return cp;
}

void BaseData::Restore(const ProfileCheckpoint& cp) {
    if (userInfo_ && cp.user) *userInfo_ = *cp.user;
    if (!cp.hadLevels) {
        userLevelData_.reset();
    } else if (userLevelData_) {
        // Results added since the checkpoint are dropped first. Erasing invalidates the iterator,
        // so the loop goes on from the one erase returns. After that the old contents are written
        // into the original objects.
        for (auto it = userLevelData_->begin(); it != userLevelData_->end();)
            it = cp.levels.count(it->first) ? std::next(it) : userLevelData_->erase(it);
        for (const auto& entry : cp.levels) {
            *entry.second.first = entry.second.second;
            (*userLevelData_)[entry.first] = entry.second.first;
        }
    }
    currentLevel_ = cp.currentLevel;
    enterLevel_ = cp.enterLevel;
}

std::string BaseData::RefusedWriteText() { return GameText("save_refused"); }

int BaseData::GetMusic() const { return settingData_ ? settingData_->Music : 1; }

// The record changes before the tune is touched, because ResumeMusic obeys the music switch and
// would leave the tune paused if it still read as off.
void BaseData::SetMusic(int v) {
    if (settingData_) settingData_->Music = v;
    BaseDao::instance()->UpdateMusic(v);
    if (GetMusic() != 0) AudioEffectManager::instance()->ResumeMusic();
    else AudioEffectManager::instance()->PauseMusic();
}

int BaseData::GetSound() const { return settingData_ ? settingData_->Sound : 1; }

// Needs no call to the audio manager: PlayAudioEffect checks the switch at each play.
void BaseData::SetSound(int v) {
    if (settingData_) settingData_->Sound = v;
    BaseDao::instance()->UpdateSound(v);
}

// Called by the DAO when it has remade the save file, possibly in the middle of a loader's read.
// Parts not loaded yet are left out of the snapshot, as are props with ids outside 4 to 13.
void BaseData::RestoreProfileToDisk() {
    if (!userInfo_) return;  // nothing was loaded yet: the new file's first profile stands
    data::SaveSnapshot snapshot;
    snapshot.user = *userInfo_;
    if (userLevelData_)
        for (auto& entry : *userLevelData_) snapshot.levels.push_back(*entry.second);
    if (gamePropertyDic_)
        for (auto& entry : *gamePropertyDic_)
            if (entry.first >= 4 && entry.first <= 13)
                snapshot.props.push_back({entry.first, entry.second->PropertyCount, entry.second->PIsTeach});
    if (settingData_) snapshot.setting = *settingData_;
    std::string error;
    if (data::WriteSnapshot(*BaseDao::instance(), snapshot, error))
        eng::Log("save recreated from the profile in memory");
    else
        eng::Log("save could not be recreated from memory: %s", error.c_str());
}
