#pragma once
// Rows of the user database as the game holds them. Records are shared: the
// profile keeps one and screens may hold the same object.
#include <map>
#include <memory>

#include "data/ConfigRecords.h"

struct DBUserInfo {
    int ID = 0;
    int Level = 0;
    int Health = 0;
    int MaxHealth = 0;
    int CoolTime = 0;
    int PreAddTime = 0;
    float Diamond = 0;
    float Coin = 0;
    int LockLevel = 0;
    int IsRecharge = 0;
    int IsNew = 0;
    int IsLucky = 0;
    int IsBluntshut = 0;
    int LoginRewardTime = 0;
    int ContinuousLogin = 0;

    static std::shared_ptr<DBUserInfo> create() { return std::make_shared<DBUserInfo>(); }
};

struct UserLevelInfo {
    int Star = 0;
    int Score = 0;
    int ID = 0;
    int PassCount = 0;

    static std::shared_ptr<UserLevelInfo> create() { return std::make_shared<UserLevelInfo>(); }
};

struct SettingData {
    int Music = 1;
    int Sound = 1;
    int Cartoon = 0;

    static std::shared_ptr<SettingData> create() { return std::make_shared<SettingData>(); }
};

struct BuyPropertyResult {
    enum { kBought = 0, kFailed = 1, kNotEnoughDiamonds = 2 };
    int Status = kFailed;
    std::shared_ptr<PropertyInfo> Item;
    float Diamond = 0;  // the balance before the purchase

    static std::shared_ptr<BuyPropertyResult> create() { return std::make_shared<BuyPropertyResult>(); }
};

using DBUserInfoPtr = std::shared_ptr<DBUserInfo>;
using UserLevelInfoPtr = std::shared_ptr<UserLevelInfo>;
using SettingDataPtr = std::shared_ptr<SettingData>;
using BuyPropertyResultPtr = std::shared_ptr<BuyPropertyResult>;
// Level number -> best result. Null where the database could not be read.
using UserLevelDict = std::map<int, UserLevelInfoPtr>;
using UserLevelDictPtr = std::shared_ptr<UserLevelDict>;
