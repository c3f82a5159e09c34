#pragma once
// Where diamonds come from besides a purchase. Every source is earned by play,
// pays once, and is written in the same save transaction as what earns it:
//   - a level's first three-star result: 1 (BaseDataBoard::kFirstThreeStarDiamonds);
//   - the first pass of a chapter's last level (10, 20, ..., 120): kChapterEndDiamonds;
//   - every seventh day of the login streak in a row: kStreakWeekDiamonds.
namespace economy {

constexpr int kChapterLevels = 10;
constexpr int kChapterEndDiamonds = 5;
constexpr int kStreakWeekDiamonds = 5;

// Diamonds for passing `level` when `firstPass` (no result of it is stored yet).
int ChapterEndDiamonds(int level, bool firstPass);
// Diamonds of the login reward on day `streakIndex` of the streak (0 the first day).
int LoginRewardDiamonds(int streakIndex);

}  // namespace economy
