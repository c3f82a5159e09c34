/*
 * Turns reports into time-stamped, tab-separated lines and appends them to a log file in the
 * writable directory. The report methods go through Add, which only queues in pending_; mainloop
 * and end hand the queue to Flush, which opens, writes and closes the file in one go. A flush
 * empties the queue whether or not the write worked, so a line is tried once.
 */
#include "app/AnalyticsLog.h"

#include <cstdio>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "progress/GameClock.h"

const char* const AnalyticsLog::kFileName = "analytics.log";

namespace {
// A tab or line break left in a name would shift the later fields or split the record: "a\tb"
// becomes "a b".
std::string Field(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}
// "%g" keeps six significant digits: 0.99 stays "0.99", but 1234567 becomes "1.23457e+06".
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

AnalyticsLog* AnalyticsLog::create() { return eng::CreateWithInit<AnalyticsLog>(); }

// eventName skips Field, so callers must pass a name without tabs or line breaks.
void AnalyticsLog::Add(const char* eventName, const std::string& subject, const std::string& amount,
                       const std::string& price) {
    std::string line = std::to_string(static_cast<long long>(GameClock::NowMillis()));
    line += '\t';
    line += eventName;
    line += '\t' + Field(subject) + '\t' + Field(amount) + '\t' + Field(price) + '\n';
    pending_.push_back(std::move(line));
}

void AnalyticsLog::startWithAppkey(const std::string& appKey, const std::string& channel) {
    appKey_ = appKey;
    channel_ = channel;
    // The application key identifies the account; it stays out of the log file.
    Add("start", channel, "", "");
}

void AnalyticsLog::applicationDidEnterBackground() { Add("background", "", "", ""); }
void AnalyticsLog::applicationWillEnterForeground() { Add("foreground", "", "", ""); }
void AnalyticsLog::startLevel(const std::string& level) { Add("startLevel", level, "", ""); }
void AnalyticsLog::finishLevel(const std::string& level) { Add("finishLevel", level, "", ""); }
void AnalyticsLog::failLevel(const std::string& level) { Add("failLevel", level, "", ""); }

void AnalyticsLog::buy(const std::string& item, int amount, double price) {
    Add("buy", item, std::to_string(amount), Number(price));
}

void AnalyticsLog::use(const std::string& item, int amount, double price) {
    Add("use", item, std::to_string(amount), Number(price));
}

void AnalyticsLog::event(const std::string& eventId, const std::string& label) { Add("event", eventId, label, ""); }

void AnalyticsLog::end() {
    Add("end", "", "", "");
    Flush();
}

void AnalyticsLog::mainloop(float) {
    if (!pending_.empty()) Flush();
}

bool AnalyticsLog::Flush() {
    if (pending_.empty()) return true;
    const std::string& dir = eng::FileUtils::getInstance()->getWritablePath();
    // With an empty directory the bare file name would land in the current working directory, so
    // that counts as a failure.
    std::FILE* f = dir.empty() ? nullptr : std::fopen((dir + kFileName).c_str(), "a");
    bool ok = f != nullptr;
    if (f) {
        for (const auto& line : pending_) ok = ok && std::fputs(line.c_str(), f) >= 0;
        // fclose stands first so that it runs even after a failed line; buffered text may also
        // fail only here.
        ok = (std::fclose(f) == 0) && ok;
    }
    if (!ok && !reportedWriteError_) {
        reportedWriteError_ = true;
        eng::Log("analytics: cannot write %s%s; events are dropped", dir.c_str(), kFileName);
    }
    pending_.clear();
    return ok;
}
