#pragma once
// Analytics: the application's start and its moves to the background and back,
// level starts and ends, buying and using items. Reports go to AnalyticsLog,
// whose main loop runs every frame on the director's scheduler once started.
#include <string>

#include "app/AnalyticsLog.h"
#include "engine/Ref.h"

class UmengUtil : public eng::Ref {
public:
    static UmengUtil* GetInstance();
    static void ResetForTest();

    // Creates the reporter, schedules its main loop every frame (not paused),
    // then starts it with the key and channel.
    void MobClickCppStart(const char* appKey, const char* channel);
    void MobClickCppApplicationDidEnterBackground();
    void MobClickCppApplicationWillEnterForeground();
    void MobClickCppStartLevel(const char* name);
    void MobClickCppFinishLevel(const char* name);
    void MobClickCppFailLevel(const char* name);
    void MobClickCppBuy(const char* item, int amount, double price);
    void MobClickCppUse(const char* item, int amount, double price);
    void MobClickCppEvent(const char* eventId, const char* label);
    // Ends reporting, then ends the director.
    void MobClickCppEnd();

    // Writes whatever is queued (the game calls it before it exits).
    void Flush();
    AnalyticsLog* getReporter() const { return reporter_; }

    // "Level%d".
    static std::string LevelName(int level);
    // The analytics name of an item (1..13, 101..104), "" for others.
    static const char* ItemName(int id);
    // The value reported when a prop is used (0 where the item has none).
    static int UseValue(int id);

    ~UmengUtil() override;

private:
    UmengUtil() = default;
    AnalyticsLog* reporter_ = nullptr;  // retained; null until started
};
