#pragma once
// The front of the social and leaderboard service. The service is not part of
// this game, so every operation is inert and IsCanUseKTPlay() answers false;
// screens take their branch for an absent service.
#include "engine/Containers.h"

class KTPlayUtil : public eng::Ref {
public:
    static KTPlayUtil* GetInstance();
    static void ResetForTest();

    bool IsCanUseKTPlay() const { return false; }
    bool IsKTPlayUtil() const { return available_; }
    bool IsUserLogin() const { return false; }
    void CheckIsCanUsedKT() { available_ = false; }

    void ShowKTPlay() {}
    void SetKTPlayRewardsCallback() {}
    void ShwoKTPlayLogin() {}
    void ShowFriendRequest() {}
    void GetFriendList() {}
    void ShowShare() {}
    void GetFriendsLeaderboard(int) {}
    void GetGameLeaderboard(int) {}
    void ReportScore(int, int) {}

    bool getIsUpdateNewStatues() const { return isUpdateNewStatues_; }
    void setIsUpdateNewStatues(bool v) { isUpdateNewStatues_ = v; }
    eng::RefArray* getLearderboardDataArray() const { return learderboardDataArray_; }
    void setLearderboardDataArray(eng::RefArray* a);

    ~KTPlayUtil() override;

private:
    KTPlayUtil() = default;
    bool isUpdateNewStatues_ = false;
    eng::RefArray* learderboardDataArray_ = nullptr;  // retained
    bool available_ = false;
};
