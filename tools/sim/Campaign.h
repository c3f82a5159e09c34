#pragma once
// A new profile played from level 1 to level 120 by one player model, through
// the game's own loop: the start button spends a life (and buys a start item
// with coins when the player wants one), the level is played by the bot into
// the save, the result dialog pays coins, the life back and diamonds, the card
// flip pays coins; lives come back on the game clock; a gate opens by stars
// or with diamonds; the first sitting of a day collects the login reward.
//
// The pattern of play: sittings at fixed times of day (three by default), each
// at most a set length; a sitting also ends when the lives run out. When the
// frontier is a closed gate the stars do not open and the diamonds cannot
// buy, the player replays the passed level with the fewest stars.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/BotPlayer.h"

namespace sim {

struct CampaignPattern {
    std::vector<int> sittingStarts{8 * 60, 13 * 60, 20 * 60};  // minutes after midnight
    int sittingMinutes = 45;
    int maxDays = 60;        // the campaign gives up after this many days
    int secondsAround = 20;  // per play: the map, the start dialog, the result
};

// Where the profile stood when it first reached a milestone (a gate opened,
// or level 120 passed).
struct CampaignMilestone {
    std::string name;        // "gate 1" .. "gate 4", "level 120"
    bool reached = false;
    bool paid = false;       // a gate opened with diamonds, not stars
    int plays = 0, failed = 0;  // since the profile was new
    int sectionPlays = 0;    // plays since the milestone before
    int sectionLevels = 0;   // levels between the milestone before and this one
    double days = 0;         // game-clock days since the first sitting began
    double waitingHours = 0; // sitting time lost to having no life
    int diamondsEarned = 0, diamondsSpent = 0;
    int stars = 0;
};

struct CampaignReport {
    BotKind bot = BotKind::Swapper;
    std::vector<CampaignMilestone> milestones;
    int plays = 0, failed = 0;
    int frontier = 1;
    double days = 0, waitingHours = 0;
    int diamondsEarned = 0, diamondsSpent = 0;
    int coinsEarned = 0, coinsSpent = 0;
    int startItems = 0;
    int loginRewards = 0;
    std::vector<std::string> notes;  // anything a player would have met that did nothing
};

// Plays the campaign in the bot's current save from where its profile stands
// (a new profile for the figures of the play-test file).
CampaignReport PlayCampaign(BotPlayer& bot, BotKind kind, long seed, const CampaignPattern& pattern);

// The report as a markdown table (one row per milestone), headed by the bot's name.
std::string CampaignTable(const CampaignReport& report);

// Replaces (or adds, before the level table) the campaign section of `kind`
// in the play-test file at `path`. False with `error` when it cannot be written.
bool PutCampaignSection(const std::string& path, BotKind kind, const std::string& table, long seed,
                        const CampaignPattern& pattern, std::string& error);
std::string WithCampaignSection(const std::string& existing, const std::string& heading, const std::string& body);

}  // namespace sim
