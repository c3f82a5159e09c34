#pragma once
// The analytics reporter of this build: no network service, every report is a
// line of the event log "analytics.log" in the writable directory. Reports are
// queued and written by the reporter's per-frame main loop (and by Flush), the
// way an analytics SDK batches its traffic.
//
// One line per event, five tab-separated fields:
//   time      milliseconds of the game clock when the report was made
//   event     start | background | foreground | startLevel | finishLevel |
//             failLevel | buy | use | event | end
//   subject   the level name ("Level7"), the item name ("lx"), the event id,
//             or for "start" the distribution channel; empty when none
//   amount    buy/use: the count; event: the label; empty otherwise
//   price     buy/use: the price or value ("%g"); empty otherwise
// Tabs and line breaks inside a field are written as spaces.
#include <string>
#include <vector>

#include "engine/Node.h"

class AnalyticsLog : public eng::Node {
public:
    static AnalyticsLog* create();
    static const char* const kFileName;  // "analytics.log"

    void startWithAppkey(const std::string& appKey, const std::string& channel);
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void startLevel(const std::string& level);
    void finishLevel(const std::string& level);
    void failLevel(const std::string& level);
    void buy(const std::string& item, int amount, double price);
    void use(const std::string& item, int amount, double price);
    void event(const std::string& eventId, const std::string& label);
    void end();

    // The per-frame main loop: writes the queued lines.
    void mainloop(float dt);
    // Writes the queued lines now; false when the log cannot be written (the
    // lines are then dropped, with one log line, so memory does not grow).
    bool Flush();

    const std::string& getAppKey() const { return appKey_; }
    const std::string& getChannel() const { return channel_; }
    size_t PendingCount() const { return pending_.size(); }

private:
    void Add(const char* eventName, const std::string& subject, const std::string& amount,
             const std::string& price);

    std::string appKey_, channel_;
    std::vector<std::string> pending_;
    bool reportedWriteError_ = false;
};
