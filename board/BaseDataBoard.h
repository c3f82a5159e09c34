#pragma once
// The board half of BaseData: the bubbles of the level being played, the
// counters and flags the play controller and the rules share, and the rules
// themselves -- resolving a shot (attach, match, fall), the special hits and
// board effects, and the level outcome (stars, pass, recording a pass).
#include <vector>

#include "bubbles/BubbleTypes.h"
#include "data/ConfigRecords.h"
#include "engine/Containers.h"
#include "engine/Types.h"

class BaseBubble;

class BaseDataBoard {
public:
    static constexpr int kMaxLevel = 120;
    static constexpr int kUnlimitedShots = -2;
    // Why a level failed, beside 1 (top row not cleared) and 2 (score too low):
    // a blast bubble went off ("unpass_level_condition_3").
    static constexpr int kBlastReason = 3;

    // The board of the running game (the BaseData singleton once it carries this half).
    static BaseDataBoard* sharedBaseDataBoard();
    // Tests: forget a board made on its own (BaseData::ResetForTest covers the combined one).
    static void ResetBoardForTest();

    BaseDataBoard();
    virtual ~BaseDataBoard();
    BaseDataBoard(const BaseDataBoard&) = delete;
    BaseDataBoard& operator=(const BaseDataBoard&) = delete;

    // ---- fields ----
    virtual eng::IntDictionary* getBubbleDictionary() const { return BubbleDictionary; }
    virtual BaseBubble* getCurrentReadyBubble() const { return CurrentReadyBubble; }
    virtual void setCurrentReadyBubble(BaseBubble* b);
    virtual BaseBubble* getWaiteBubble() const { return WaiteBubble; }
    virtual void setWaiteBubble(BaseBubble* b);
    virtual int getCurrentRow() const { return CurrentRow; }
    virtual void setCurrentRow(int v) { CurrentRow = v; }
    virtual eng::RefArray* getBumperArray() const { return BumperArray; }
    virtual eng::RefArray* getBlastBubbleArray() const { return BlastBubbleArray; }
    virtual float getAllScore() const { return AllScore; }
    virtual void setAllScore(float v) { AllScore = v; }
    virtual int getBatterCount() const { return BatterCount; }
    virtual void setBatterCount(int v) { BatterCount = v; }
    virtual int getVacantPositionCount() const { return VacantPositionCount; }
    virtual void setVacantPositionCount(int v) { VacantPositionCount = v; }
    virtual bool getIsCurseing() const { return IsCurseing; }
    virtual void setIsCurseing(bool v) { IsCurseing = v; }
    virtual bool getIsPlayingGame() const { return IsPlayingGame; }
    virtual void setIsPlayingGame(bool v) { IsPlayingGame = v; }
    virtual bool getIsExchangeBubble() const { return IsExchangeBubble; }
    virtual void setIsExchangeBubble(bool v) { IsExchangeBubble = v; }
    virtual bool getIsUsedLineProperty() const { return IsUsedLineProperty; }
    virtual void setIsUsedLineProperty(bool v) { IsUsedLineProperty = v; }
    virtual bool getIsUsedShieldProperty() const { return IsUsedShieldProperty; }
    virtual void setIsUsedShieldProperty(bool v) { IsUsedShieldProperty = v; }
    virtual bool getIsUsedGuardnetProperty() const { return IsUsedGuardnetProperty; }
    virtual void setIsUsedGuardnetProperty(bool v) { IsUsedGuardnetProperty = v; }
    // A blast bubble went off in this level: the level is lost whatever its pass type.
    virtual bool getIsBlastGoneOff() const { return IsBlastGoneOff; }
    virtual void setIsBlastGoneOff(bool v) { IsBlastGoneOff = v; }
    virtual bool getIsUsedTelescopeProperty() const { return IsUsedTelescopeProperty; }
    virtual void setIsUsedTelescopeProperty(bool v) { IsUsedTelescopeProperty = v; }

    // Flag i: start item 101 + i was chosen for this level.
    bool StartPropertyFlags[4] = {false, false, false, false};
    // The board bubble the last collision test touched (null: the top line, or nothing).
    eng::RefPtr<BaseBubble> CollidedBubble;
    // A group burst during the current shot.
    bool HasBurst = false;

    // ---- level start ----
    // Clears the board and every per-level counter and flag; a new physics world.
    void ResetData();

    // ---- geometry on the board ----
    // A moving bubble at `point` touches the top line or a board bubble (recorded in CollidedBubble).
    bool IsCollision(const eng::Vec2& point, int mode);
    bool IsHaveBubble(int row, int col) const;
    BaseBubble* GetBubble(int row, int col) const;
    // CurrentRow = 1 + the lowest occupied row (1 when the board is empty).
    int GetCurrentRowIndex();

    // ---- resolving a shot ----
    void HitedBubble();
    void NormalHitedBubble();
    eng::RefArray* GetHitedBubble();
    void ChoiceBubble(int row, int col, int& count, BubbleColor color);
    void ChoiceBubble(eng::RefArray* cells, int& count, BubbleColor color);
    bool GetChoiseBubble(int count, eng::RefArray* chosen);
    void HideChoiseBubble(eng::RefArray* chosen);
    void FullBubbleHandle(bool skipCheck);
    void CheckFullBubble(eng::RefArray* cells);
    void HideFallBubble();
    void ShakeAroundBubble();
    void CancleBubbleChoise();

    // ---- special hits and board effects ----
    void BombHitedBubble();
    void ThunderHitedBubble();
    void GetVacantPosition();
    bool CheckVacantPosition();
    bool IsHaveEnoughVacantPosition() const;
    // 7 empty top cells win the level, 6 with start item 104.
    int VacantThreshold() const;
    void CheckBlastBubble();
    void CurseBubble();
    void RelieveCurseBubble();
    void DoDeicing();
    void DoRemoveFog();
    void OpenShield();

    // ---- the cannon and the waiting bubble ----
    // The next shot's record: the colour of a random bubble that can match
    // (plain, deduction, venom) on the upper eleven rows, else anywhere on the
    // board; null when no bubble on the board has a colour to give.
    BubbleAttributePtr GetRandomBubble();
    // Some bubble on the board can give the cannon a colour (no random draw taken).
    bool HasShotColour() const;
    void GetShootBubble(const eng::Vec2& point);
    void ShowLine();
    bool ExchangeShootBubble();
    void ExchangeShootBubbleFinish();

    // ---- level outcome ----
    int GetStar() const;
    float GetStarScore(int n) const;
    bool IsPassLevel() const;
    int GetUnPassLevelType() const;
    bool IsRepostScore() const;
    // Records a passed level in the save and the profile, together with the
    // diamonds of a first three-star result; false when a write failed.
    bool SavePassLevelData();
    // Diamonds paid the first time a level's stored result reaches three stars.
    static constexpr int kFirstThreeStarDiamonds = 1;
    // The pass about to be recorded brings the level's stored stars to three
    // for the first time (and so pays kFirstThreeStarDiamonds).
    bool IsFirstThreeStarPass() const;
    // Every diamond the pass about to be recorded pays: a first three-star
    // result and the first pass of a chapter's last level (progress/Economy.h).
    int DiamondsForPass() const;

    // Points of one bubble at the running combo: 10 + 5 * (max(BatterCount, 1) - 1).
    float PointsPerBubble() const;
    // The level's configuration and number, from the profile.
    LevelDataPtr BoardLevelData() const;
    int BoardCurrentLevel() const;
    // Shots left, as the level configuration holds them (-2: unlimited).
    int ShotsLeft() const;

protected:
    // Every board bubble in iteration order, as a retained snapshot (safe while bubbles leave).
    std::vector<eng::RefPtr<BaseBubble>> SnapshotBubbles() const;

    eng::IntDictionary* BubbleDictionary;  // retained
    BaseBubble* CurrentReadyBubble = nullptr;  // retained
    BaseBubble* WaiteBubble = nullptr;         // retained
    int CurrentRow = 10;
    eng::RefArray* BumperArray;       // retained
    eng::RefArray* BlastBubbleArray;  // retained
    float AllScore = 0;
    int BatterCount = 0;
    int VacantPositionCount = 0;
    bool IsCurseing = false;
    bool IsPlayingGame = false;
    bool IsExchangeBubble = true;
    bool IsUsedLineProperty = false;
    bool IsUsedShieldProperty = false;
    bool IsUsedGuardnetProperty = false;
    bool IsUsedTelescopeProperty = false;
    bool IsBlastGoneOff = false;
};
