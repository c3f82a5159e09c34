#include "progress/Economy.h"

namespace economy {

int ChapterEndDiamonds(int level, bool firstPass) {
    return firstPass && level > 0 && level % kChapterLevels == 0 ? kChapterEndDiamonds : 0;
}

int LoginRewardDiamonds(int streakIndex) {
    // Days 7, 14, 21, ... in a row; a broken streak starts the count again.
    return streakIndex >= 0 && (streakIndex + 1) % 7 == 0 ? kStreakWeekDiamonds : 0;
}

}  // namespace economy
