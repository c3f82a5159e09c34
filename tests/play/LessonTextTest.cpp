// The lessons and the pre-level reminders say what the rules do: the numbers
// in them are the rules' own, and no text promises what the rules never do.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bubbles/BlastBubble.h"
#include "gameplay/TimerSprite.h"
#include "media/DataModel.h"
#include "tests/play/InfoDialogFixture.h"

namespace play {
namespace {

struct LessonCase {
    const char* lang;
    const char* key;
    std::vector<std::string> says;
    std::vector<std::string> neverSays;
};

class LessonTextTest : public InfoDialogFixture {};

TEST_F(LessonTextTest, SaysWhatTheRulesDo) {
    const std::string countdown = std::to_string(BlastBubble::kStartCount);
    const std::string seconds = std::to_string(TimerSprite::kAddSeconds);
    const LessonCase cases[] = {
        // Bursting what holds a part of the board up drops all of it: the cut is taught with the stones.
        {"en", "teach_info_9", {"hold others up", "everything below them falls"}, {}},
        {"zh", "teach_info_9", {"托住", "全部掉"}, {}},
        // Venom never spreads: burst, its drops knock out bumpers.
        {"en", "teach_info_14", {"bumpers"}, {"spread"}},
        {"zh", "teach_info_14", {"弹板"}, {"蔓延"}},
        // A blast bubble has no colour: it cannot be burst, only cut loose, and counts down from its start.
        {"en", "teach_info_16", {"cannot burst", countdown}, {"Burst it"}},
        {"zh", "teach_info_16", {"不能消除", countdown}, {}},
        // A penalty bubble costs its points when it falls: bursting it is the way.
        {"en", "teach_info_15", {"Burst them"}, {"keep them up"}},
        {"en", "level_reminder_51", {"burst them"}, {}},
        {"en", "level_reminder_10", {seconds + " seconds"}, {}},
        {"zh", "level_reminder_10", {seconds + "秒"}, {}},
        // Ice breaks in its own first burst, not in a neighbour's.
        {"en", "teach_info_10", {"first burst"}, {"next to them"}},
        {"en", "teach_info_12", {"bursts or falls"}, {"next to it"}},
    };
    std::string lang;
    for (const LessonCase& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.key);
        if (lang != c.lang) UseLanguage(lang = c.lang);
        const std::string text = DataModel::sharedDataModel()->GetString(c.key);
        ASSERT_FALSE(text.empty());
        for (const std::string& s : c.says) EXPECT_NE(text.find(s), std::string::npos) << text << " lacks " << s;
        for (const std::string& s : c.neverSays) EXPECT_EQ(text.find(s), std::string::npos) << text << " says " << s;
    }
}

}  // namespace
}  // namespace play
