/*
 * Gives the game one place to send its analytics and owns the AnalyticsLog behind it.
 * MobClickCppStart creates that reporter and schedules its main loop; the other calls turn C
 * strings into std::string and forward them. A small item table supplies the names and values for
 * item ids.
 */
#include "app/UmengUtil.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/Scheduler.h"

namespace {
UmengUtil*& Slot() {
    static UmengUtil* util = nullptr;
    return util;
}
// Building a std::string from a null pointer is undefined, so null becomes an empty field.
std::string Text(const char* s) { return s ? s : ""; }

struct ItemEntry {
    int id;
    const char* name;
    int useValue;
};
// The ids jump from 13 to 101, so the table is searched by id and not indexed.
const ItemEntry kItems[] = {
    {1, "sm", 0},      {2, "ewpp", 0},    {3, "jczz", 0},   {4, "lx", 15},   {5, "chpp", 10},  {6, "zdpp", 15},
    {7, "ldpp", 20},   {8, "bhz", 10},    {9, "wyj", 5},    {10, "cbj", 15}, {11, "dfs", 15},  {12, "zfd", 10},
    {13, "bhw", 10},   {101, "jsmq", 0},  {102, "ewpp2", 0}, {103, "xymq", 0}, {104, "mfzf", 15},
};
const ItemEntry* FindItem(int id) {
    for (const auto& e : kItems)
        if (e.id == id) return &e;
    return nullptr;
}
}  // namespace

UmengUtil* UmengUtil::GetInstance() {
    auto*& util = Slot();
    if (!util) util = new UmengUtil();
    return util;
}

void UmengUtil::ResetForTest() {
    if (Slot()) Slot()->release();
    Slot() = nullptr;
}

UmengUtil::~UmengUtil() {
    if (reporter_) {
        // The scheduled callback holds a bare pointer to the reporter, so it must be removed
        // before the release below.
        if (auto* director = eng::Director::getInstance(); director->getScheduler())
            director->getScheduler()->unscheduleAllForTarget(reporter_);
        reporter_->release();
    }
}

// A second start keeps the reporter and its schedule, but stores the new key and channel and logs
// another "start" line.
void UmengUtil::MobClickCppStart(const char* appKey, const char* channel) {
    if (!reporter_) {
        reporter_ = AnalyticsLog::create();
        // Pairs with the release in the destructor.
        reporter_->retain();
        AnalyticsLog* reporter = reporter_;
        eng::Director::getInstance()->getScheduler()->schedule(
            [reporter](float dt) { reporter->mainloop(dt); }, reporter_, "mainloop", 0, eng::Node::REPEAT_FOREVER, 0,
            false);
    }
    reporter_->startWithAppkey(Text(appKey), Text(channel));
}

// Before MobClickCppStart there is no reporter and a report goes nowhere,
// as with an SDK that was never started.
void UmengUtil::MobClickCppApplicationDidEnterBackground() {
    if (reporter_) reporter_->applicationDidEnterBackground();
}
void UmengUtil::MobClickCppApplicationWillEnterForeground() {
    if (reporter_) reporter_->applicationWillEnterForeground();
}
void UmengUtil::MobClickCppStartLevel(const char* name) {
    if (reporter_) reporter_->startLevel(Text(name));
}
void UmengUtil::MobClickCppFinishLevel(const char* name) {
    if (reporter_) reporter_->finishLevel(Text(name));
}
void UmengUtil::MobClickCppFailLevel(const char* name) {
    if (reporter_) reporter_->failLevel(Text(name));
}
void UmengUtil::MobClickCppBuy(const char* item, int amount, double price) {
    if (reporter_) reporter_->buy(Text(item), amount, price);
}
void UmengUtil::MobClickCppUse(const char* item, int amount, double price) {
    if (reporter_) reporter_->use(Text(item), amount, price);
}
void UmengUtil::MobClickCppEvent(const char* eventId, const char* label) {
    if (reporter_) reporter_->event(Text(eventId), Text(label));
}

void UmengUtil::MobClickCppEnd() {
    // Must come before the director ends: it writes the queue now, without waiting for another
    // frame.
    if (reporter_) reporter_->end();
    eng::Director::getInstance()->end();
}

void UmengUtil::Flush() {
    if (reporter_) reporter_->Flush();
}

std::string UmengUtil::LevelName(int level) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "Level%d", level);
    return buf;
}

// Id 4 gives "lx"; an unknown id gives "". The pointer refers to a literal and stays valid.
const char* UmengUtil::ItemName(int id) {
    const ItemEntry* e = FindItem(id);
    return e ? e->name : "";
}

// A result of 0 is ambiguous: id 1 is listed with 0, and an unknown id such as 99 gives 0 too.
int UmengUtil::UseValue(int id) {
    const ItemEntry* e = FindItem(id);
    return e ? e->useValue : 0;
}
