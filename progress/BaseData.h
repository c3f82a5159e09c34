#pragma once
// The player as every screen sees it. BaseData holds the in-memory copies of the
// user database (profile row, level results, owned props, settings), the level
// being played and the rules of progress and lives. Writes go to the database
// first, then to the record here, so screens only ever read BaseData.
//
// The class has two halves: the board half (the bubbles of the level being
// played, its counters and the rules that act on them) is the base class
// BaseDataBoard in board/, and the profile half is declared here.
#include <map>
#include <optional>
#include <utility>

#include "board/BaseDataBoard.h"
#include "data/ConfigRecords.h"
#include "data/UserRecords.h"

class BaseData : public BaseDataBoard {
public:
    // Created on first call: reads the settings row (and so makes both database
    // files) and sets up the board half.
    static BaseData* sharedBaseData();
    // Tests: forget the singleton; the next call starts from first use again.
    static void ResetForTest();

    ~BaseData() override = default;

    // ---- Profile records (setters store what they are given) ----
    virtual DBUserInfoPtr getUserInfo() const { return userInfo_; }
    virtual void setUserInfo(DBUserInfoPtr v) { userInfo_ = std::move(v); }
    virtual UserLevelDictPtr getUserLevelData() const { return userLevelData_; }
    virtual void setUserLevelData(UserLevelDictPtr v) { userLevelData_ = std::move(v); }
    virtual PropertyDictPtr getGamePropertyDic() const { return gamePropertyDic_; }
    virtual void setGamePropertyDic(PropertyDictPtr v) { gamePropertyDic_ = std::move(v); }
    virtual SettingDataPtr getSettingData() const { return settingData_; }
    virtual void setSettingData(SettingDataPtr v) { settingData_ = std::move(v); }
    virtual LevelDataPtr getLevelData() const { return levelData_; }
    virtual void setLevelData(LevelDataPtr v) { levelData_ = std::move(v); }
    virtual int getCurrentLevel() const { return currentLevel_; }
    virtual void setCurrentLevel(int v) { currentLevel_ = v; }
    virtual int getEnterLevel() const { return enterLevel_; }
    virtual void setEnterLevel(int v) { enterLevel_ = v; }

    // ---- Loaders ----
    int LoadUserInfo();
    int LoadUserLevelDatas();
    // Refreshes counts inside the records already handed out; the first call loads.
    int LoadGamePropertys();
    LevelDataPtr GetLevelData(int level);
    UserLevelInfoPtr GetUserLevleInfo(int level) const;
    PropertyInfoPtr GetPropertyInfo(int id) const;
    bool AddProperty(PropertyInfoPtr info);

    // ---- Progress ----
    static constexpr int kLastLevel = 120;
    // True when score beats the stored result of CurrentLevel (or there is none).
    bool IsRepostScoreFor(float score) const;
    // Passing CurrentLevel would move the frontier.
    bool CheckCurrentLevel() const;
    // For a gate level (21, 41, 61, 81): its gate number when the stars summed
    // over all results suffice, -1 when they do not. 0 for any other level.
    int GetUnLevelLock(int level) const;

    // ---- Gates of the map (gate 1 to 4 before levels 21, 41, 61, 81) ----
    static int GateLevel(int gate);
    // The gate stands open (LockLevel at or above its level).
    bool IsGateOpen(int gate) const;
    // A gate answers a tap only from a player at its door: one who passed the
    // level before it, with at least one star when that is the frontier.
    bool CanAskGate(int gate) const;
    // Stores the gate as the highest opened, then opens it in memory; false (and
    // still shut) for no such gate or when the save refused the write.
    bool OpenGate(int gate);

    // ---- Lives (each change is one write; false, and nothing changed, when the save refused it) ----
    bool IsHaveHealth() const;
    // Spends the life a level costs.
    bool ReduceAndSaveHealthData();
    // A passed level gives its life back: one more, over the maximum too when
    // the player holds more (bought lives); capped at the maximum only when
    // no life was spent or regeneration has refilled the stock since.
    bool AddAndSaveHealthData();
    // Brings lives up to date with the time passed; true while still below the maximum.
    bool CalculateHealth();

    // ---- The daily login reward ----
    // The streak index whose reward is due on `today` (0 after a skipped day),
    // or -1 when today's reward was already collected.
    int DueLoginStreak(int today) const;
    // Pays `coins` (and `diamonds`) and stores `streak` and `today` as
    // collected, in one write; false (nothing paid, nothing stored, the reward
    // still due) when refused.
    bool CollectLoginReward(int today, int coins, int streak, int diamonds = 0);

    // ---- Refused writes ----
    // The profile in memory as it stood (the profile row, the level results and
    // the level chosen), to be put back when a group of writes was refused.
    struct ProfileCheckpoint {
        std::optional<DBUserInfo> user;
        bool hadLevels = false;
        std::map<int, std::pair<UserLevelInfoPtr, UserLevelInfo>> levels;
        int currentLevel = 0;
        int enterLevel = 0;
    };
    ProfileCheckpoint Checkpoint() const;
    // The records handed out stay the same objects, with their old contents.
    void Restore(const ProfileCheckpoint& checkpoint);
    // The one line a player is shown when the save refused what was just paid or won.
    static std::string RefusedWriteText();
    // Whole seconds of the game clock.
    static int NowSeconds();

    // ---- Music and sound switches (1 on, 0 off; 1 before the settings are read) ----
    int GetMusic() const;
    void SetMusic(int v);
    int GetSound() const;
    void SetSound(int v);

protected:
    BaseData();

private:
    // Writes the in-memory profile back after the save file had to be remade.
    void RestoreProfileToDisk();

    DBUserInfoPtr userInfo_;
    UserLevelDictPtr userLevelData_;
    PropertyDictPtr gamePropertyDic_;
    SettingDataPtr settingData_;
    LevelDataPtr levelData_;
    int currentLevel_ = 0;
    int enterLevel_ = 0;
    // A life was spent on the level being played and has not come back yet.
    bool lifeOwed_ = false;
};
