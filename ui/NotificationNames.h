/*
 * Fixed strings that serve as keys between the code that posts a notification and the code that
 * listens for it, so both sides should take the constant from here rather than spell the text
 * again. As inline constants they can be included in several source files without clashing at link
 * time.
 */
#pragma once
// Names of the notifications screens and dialogs post to each other (no payload).
namespace notify {
inline constexpr const char* kStartPlayingGame = "StartPlayingGame";
inline constexpr const char* kEnterNextLevelGame = "EnterNextLevelGame";
inline constexpr const char* kRePlayGame = "RePlayGame";
inline constexpr const char* kUpdateLevelLayerItem = "UpdateLevelLayerItem";
inline constexpr const char* kUnlockNewLevel = "UnlockNewLevel";
inline constexpr const char* kLeaderboardGetFriendLeaderboard = "LeaderboardGetFriendLeaderboard";
inline constexpr const char* kLeaderboardGetGameLeaderboard = "LeaderboardGetGameLeaderboard";
inline constexpr const char* kKTPlayerLoginSuccess = "KTPlayerLoginSuccess";
inline constexpr const char* kLeaderboardAddFriend = "LeaderboardAddFriend";
inline constexpr const char* kLeaderboardUpdateView = "LeaderboardUpdateView";
}  // namespace notify
