// The clock readings of the data model follow the game clock: milliseconds keep
// growing, the day number moves by one at local midnight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "media/DataModel.h"
#include "progress/GameClock.h"

namespace {

// Fixes the time zone for each test and puts the old one back, because the zone belongs to the
// whole process and would leak into other tests. Local() depends on it, so it gives the intended
// moments only after SetUp has run.
class DataModelClock : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        // Kept apart from the text, since a TZ that was unset must be removed again, not set to an
        // empty string.
        hadTz_ = tz != nullptr;
        // UTC+8 with no daylight saving: local midnight is 16:00 UTC.
        setenv("TZ", "CST-8", 1);
        // Makes the C library read the changed variable before local times are computed.
        tzset();
    }
    void TearDown() override {
        GameClock::Reset();
        if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // Milliseconds of a local wall-clock time.
    static int64_t Local(int y, int mon, int d, int h, int min, int s) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mon - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = min;
        t.tm_sec = s;
        t.tm_isdst = 0;
        // Widened before the multiplication, as milliseconds since 1970 do not fit in 32 bits.
        return int64_t(std::mktime(&t)) * 1000;
    }
    int DateAt(int64_t millis) {
        GameClock::SetForTest(millis);
        return DataModel::sharedDataModel()->GetDate();
    }
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(DataModelClock, DateMovesByOneAtEveryLocalMidnight) {
    struct Case {
        const char* what;
        int64_t before, after;
        int step;
    };
    // UTC+8 puts UTC midnight at 08:00 local time, where the day must not change. The last row
    // spans 29 February 2024, hence 366.
    const Case cases[] = {
        {"month end", Local(2023, 1, 31, 23, 59, 59), Local(2023, 2, 1, 0, 0, 0), 1},
        {"year end", Local(2023, 12, 31, 23, 59, 59), Local(2024, 1, 1, 0, 0, 0), 1},
        {"leap day in", Local(2024, 2, 28, 12, 0, 0), Local(2024, 2, 29, 12, 0, 0), 1},
        {"leap day out", Local(2024, 2, 29, 23, 59, 59), Local(2024, 3, 1, 0, 0, 0), 1},
        {"not at UTC midnight", Local(2023, 6, 10, 7, 59, 59), Local(2023, 6, 10, 8, 0, 0), 0},
        {"a whole year", Local(2023, 3, 1, 10, 0, 0), Local(2024, 3, 1, 10, 0, 0), 366},
    };
    for (const Case& c : cases) EXPECT_EQ(DateAt(c.after) - DateAt(c.before), c.step) << c.what;
}

TEST_F(DataModelClock, TimeIsMillisecondsAndKeepsGrowing) {
    DataModel* model = DataModel::sharedDataModel();
    // The last millisecond of a day: one more crosses a second, a minute and midnight together, so
    // a reading that wrapped at any of them would fail.
    GameClock::SetForTest(Local(2023, 5, 5, 23, 59, 59) + 999);
    int64_t t0 = model->GetTime();
    EXPECT_EQ(t0 % 1000, 999);
    GameClock::AdvanceForTest(1);
    EXPECT_EQ(model->GetTime(), t0 + 1);
    GameClock::AdvanceForTest(86400000);
    EXPECT_EQ(model->GetTime(), t0 + 1 + 86400000);
}

}  // namespace
