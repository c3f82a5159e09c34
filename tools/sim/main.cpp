// bubbles-sim: plays levels headless with two bots through the real rules and
// reports per level and bot the pass rate, the stars, score percentiles, the
// shots fired and why games were lost; proposes star thresholds from play.
// See Usage() and the README.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/ConfigDao.h"
#include "data/DataDirLock.h"
#include "gameplay/LevelReplay.h"
#include "gameplay/ReplaySession.h"
#include "tools/sim/BotPlayer.h"
#include "tools/sim/BotRandom.h"
#include "tools/sim/Calibrate.h"
#include "tools/sim/Campaign.h"
#include "tools/sim/Report.h"
#include "tools/sim/SimRunner.h"

namespace {

// The stream is the caller's choice: help that was asked for goes to stdout, while a mistaken
// command line gets the same text on stderr, away from any report.
void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: bubbles-sim [--levels A-B] [--runs K] [--run R] [--seed S] [--bot NAME[,NAME...]|both|all]\n"
                 "                   [--jobs N] [--json] [--trace] [--assets DIR] [--data-dir DIR]\n"
                 "                   [--calibrate [--write] [--table FILE] [--level-files DIR]] [--replays DIR]\n"
                 "  without --levels, every level of the configuration is played\n"
                 "  --bot        strong, casual, swapper (the casual player who swaps with the cat),\n"
                 "               beginner; both is strong,casual (the default), all is every one\n"
                 "  --run R      play only run R of each level (its game is seeded from seed, level and R)\n"
                 "  --jobs N     worker processes (default: one per core; 1 with --data-dir)\n"
                 "  --calibrate  propose Star_1..Star_3 from the casual bot's games; --write puts them\n"
                 "               into the level files, --table writes the play-test table (markdown)\n"
                 "  --campaign   play a new profile from level 1 to 120 with each bot named (default swapper):\n"
                 "               lives, gates, rewards and diamonds as in the game; [--days N] [--sittings H:MM,...]\n"
                 "               [--sitting-minutes M]; --table FILE puts the tables into FILE's campaign section\n"
                 "  --replays DIR  write DIR/level-NNN.txt, the replay of each level's best game (highest score)\n");
}

// The spare %c catches trailing characters: "3-7" converts two fields and is taken, "3-7x"
// converts three and fails both patterns. A lone "12" converts one field in each pattern and
// becomes 12-12. "7-3" and anything starting below 1 are refused, but from and to may already be
// overwritten by then.
bool ParseRange(const char* text, int& from, int& to) {
    char tail = 0;
    if (std::sscanf(text, "%d-%d%c", &from, &to, &tail) == 2) return from >= 1 && to >= from;
    if (std::sscanf(text, "%d%c", &from, &tail) == 1) {
        to = from;
        return from >= 1;
    }
    return false;
}

// A whole number in [lo, hi], all of `text`.
bool ParseNumber(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad. An end still at the start of the text means no digits were read, which
    // covers the empty string.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The settings of one invocation. main fills in the directories first, ParseOptions then
// overwrites what the command line names and settles the values that depend on each other.
struct Options {
    int from = 1, to = 120;
    // Decides what a missing level means: with the default range it ends the list, with a range
    // that was asked for it is remembered and reported.
    bool rangeGiven = false;
    int runs = 3;
    int onlyRun = 0;  // 0: runs 1..runs
    long seed = 1;
    std::vector<BotKind> bots{BotKind::Strong, BotKind::Casual};
    int jobs = 0;  // 0: one per core
    bool json = false, trace = false;
    std::string assets;
    std::string dataDir;
    bool calibrate = false, write = false;
    std::string table;
    std::string levelFiles;
    std::string replays;
    // botsGiven tells a bot list typed by the user from the default pair, which --campaign
    // replaces with the swapper.
    bool campaign = false, botsGiven = false;
    sim::CampaignPattern pattern;

    bool Plays(BotKind kind) const { return std::find(bots.begin(), bots.end(), kind) != bots.end(); }
};

// "strong,beginner", "both" or "all" into the kinds, in the order of BotKind.
bool ParseBots(const std::string& text, std::vector<BotKind>& out) {
    // One flag per kind rather than a list, so repeats collapse and the typed order is lost:
    // "casual,strong,casual" gives strong, then casual.
    bool want[kBotKinds] = {};
    if (text == "both") {
        want[0] = want[1] = true;
    } else if (text == "all") {
        for (bool& w : want) w = true;
    } else {
        std::stringstream list(text);
        std::string name;
        bool any = false;
        while (std::getline(list, name, ',')) {
            BotKind kind;
            // An unknown name refuses the whole list. out has not been touched at this point,
            // since it is cleared only once every name has been understood.
            if (!BotByName(name, kind)) return false;
            want[static_cast<int>(kind)] = any = true;
        }
        if (!any) return false;
    }
    out.clear();
    for (int k = 0; k < kBotKinds; ++k)
        if (want[k]) out.push_back(static_cast<BotKind>(k));
    return true;
}

// "8:00,13:00,20:00": times of day, each later than the one before.
bool ParseSittings(const std::string& text, std::vector<int>& out) {
    std::vector<int> minutes;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        int h = 0, m = 0;
        char tail = 0;
        // Exactly two conversions are wanted: "8:00" gives 8 and 0, while "8:00x" also fills tail
        // and is refused.
        if (std::sscanf(item.c_str(), "%d:%d%c", &h, &m, &tail) != 2 || h < 0 || h > 23 || m < 0 || m > 59) return false;
        const int at = h * 60 + m;
        // Times are compared as minutes since midnight, so 8:00 is 480 and 13:00 is 780. An equal
        // time is refused as well as an earlier one.
        if (!minutes.empty() && at <= minutes.back()) return false;
        minutes.push_back(at);
        // Tested after the push, so 24 sittings are accepted and the 25th fails.
        if (minutes.size() > 24) return false;
    }
    if (minutes.empty()) return false;
    out = minutes;
    return true;
}

// 0 to go on; otherwise the exit code (the message is printed).
int ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Only a look ahead; i moves past the value in the branch that uses it, so that it is not
        // read as an option on the next turn.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Prints the complaint after the option's name and returns 2, so a branch can report and
        // leave in one statement.
        auto bad = [arg](const char* what) {
            std::fprintf(stderr, "bubbles-sim: %s %s\n", arg, what);
            return 2;
        };
        long n = 0;
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            Usage(stdout);
            // Negative to keep it apart from both "go on" and a real exit code; main turns it into
            // 0.
            return -1;
        } else if (!std::strcmp(arg, "--json")) {
            o.json = true;
        } else if (!std::strcmp(arg, "--trace")) {
            o.trace = true;
        } else if (!std::strcmp(arg, "--calibrate")) {
            o.calibrate = true;
        } else if (!std::strcmp(arg, "--write")) {
            o.write = true;
        } else if (!std::strcmp(arg, "--campaign")) {
            o.campaign = true;
        } else if (!value) {
            // The options without a value have all been tried above, so the last argument is
            // either an option lacking its value or an unknown one. Every branch below relies on
            // value not being null; a new option without a value belongs above this test.
            Usage(stderr);
            return 2;
        } else if (!std::strcmp(arg, "--levels")) {
            o.rangeGiven = true;
            if (!ParseRange(value, o.from, o.to)) {
                std::fprintf(stderr, "bubbles-sim: bad level range \"%s\"\n", value);
                return 2;
            }
            ++i;
        } else if (!std::strcmp(arg, "--runs")) {
            if (!ParseNumber(value, 1, 100000, n)) return bad("needs a positive number");
            o.runs = static_cast<int>(n);
            ++i;
        } else if (!std::strcmp(arg, "--run")) {
            if (!ParseNumber(value, 1, 100000, n)) return bad("needs a positive number");
            o.onlyRun = static_cast<int>(n);
            ++i;
        } else if (!std::strcmp(arg, "--seed")) {
            // The limits are those of long itself, so only text that is not a number, or one that
            // overflows, is refused; negative seeds are allowed.
            if (!ParseNumber(value, LONG_MIN, LONG_MAX, n)) {
                std::fprintf(stderr, "bubbles-sim: --seed needs a whole number, not \"%s\"\n", value);
                return 2;
            }
            o.seed = n;
            ++i;
        } else if (!std::strcmp(arg, "--jobs")) {
            if (!ParseNumber(value, 1, 1024, n)) return bad("needs a number of workers from 1 to 1024");
            o.jobs = static_cast<int>(n);
            ++i;
        } else if (!std::strcmp(arg, "--bot")) {
            if (!ParseBots(value, o.bots)) return bad("is a list of strong, casual, swapper, beginner, or both or all");
            o.botsGiven = true;
            ++i;
        } else if (!std::strcmp(arg, "--days")) {
            if (!ParseNumber(value, 1, 3650, n)) return bad("needs a number of days from 1 to 3650");
            o.pattern.maxDays = static_cast<int>(n);
            ++i;
        } else if (!std::strcmp(arg, "--sitting-minutes")) {
            if (!ParseNumber(value, 1, 1440, n)) return bad("needs minutes from 1 to 1440");
            o.pattern.sittingMinutes = static_cast<int>(n);
            ++i;
        } else if (!std::strcmp(arg, "--sittings")) {
            if (!ParseSittings(value, o.pattern.sittingStarts)) return bad("is a list of times of day, H:MM,H:MM,... in order");
            ++i;
        } else if (!std::strcmp(arg, "--assets")) {
            o.assets = argv[++i];
        } else if (!std::strcmp(arg, "--data-dir")) {
            // The save the bot plays into is kept here, and passed levels are
            // written to it (the soak test kills the bot and reads it back);
            // a scratch directory otherwise.
            o.dataDir = argv[++i];
        } else if (!std::strcmp(arg, "--table")) {
            o.table = argv[++i];
        } else if (!std::strcmp(arg, "--level-files")) {
            o.levelFiles = argv[++i];
        } else if (!std::strcmp(arg, "--replays")) {
            // An empty string is how the rest of the program knows that no replays were asked for,
            // so it cannot also be a directory.
            if (!*value) return bad("needs a directory");
            o.replays = argv[++i];
        } else {
            Usage(stderr);
            return 2;
        }
    }
    // The checks between options wait until the loop has ended, so the order in which they were
    // typed makes no difference.
    if (o.campaign && (o.calibrate || o.write)) {
        std::fprintf(stderr, "bubbles-sim: --campaign plays a profile; it does not calibrate\n");
        return 2;
    }
    if (o.campaign && !o.botsGiven) o.bots = {BotKind::Swapper};
    // --write with --campaign was already turned away above, so with a campaign only --table gets
    // past this test.
    if ((o.write || !o.table.empty()) && !o.calibrate && !o.campaign) {
        std::fprintf(stderr, "bubbles-sim: --write and --table go with --calibrate\n");
        return 2;
    }
    // One of these two must play because the proposals are made from that player's games; "--bot
    // strong --calibrate" stops here.
    if (o.calibrate && !o.Plays(BotKind::Casual) && !o.Plays(BotKind::Swapper)) {
        std::fprintf(stderr, "bubbles-sim: --calibrate sets thresholds from the casual or swapping player's games\n");
        return 2;
    }
    if (!o.dataDir.empty()) {
        // Passes go into one save in the order the game would write them.
        if (o.jobs > 1) {
            std::fprintf(stderr, "bubbles-sim: --data-dir plays in one process; leave out --jobs\n");
            return 2;
        }
        // Must come before the per-core default below: with --jobs left out the value is still 0
        // and would become one worker per core.
        o.jobs = 1;
    }
    if (o.jobs == 0) {
        // sysconf gives -1 when it cannot tell, which leads to one worker. The cap of 1024 matches
        // the upper limit of --jobs.
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        o.jobs = cores > 0 ? static_cast<int>(std::min(cores, 1024L)) : 1;
    }
    return 0;
}

// An empty name stays empty: adding a slash would turn "not given" into the root directory and
// defeat the later empty() test on the replay directory.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Where a worker leaves the replay of one game until the best of each level is known.
std::string GameReplayPath(const std::string& dir, const sim::GameTask& t) {
    // Level, bot and run together are unique within the task list, so workers never write to the
    // same file. Level 7, bot 1, run 2 gives ".game-007-1-2.txt". dir must already end with a
    // slash.
    char name[64];
    std::snprintf(name, sizeof name, ".game-%03d-%d-%d.txt", t.level, t.bot, t.run);
    return dir + name;
}

// Keeps the replay of each level's best game (highest score; the first of
// equals) as level-NNN.txt and removes the others. The number kept.
int KeepBestReplays(const std::string& dir, const std::vector<sim::GameTask>& tasks,
                    const std::vector<sim::GameOutcome>& games) {
    // games[i] has to be the outcome of tasks[i], because the file name is rebuilt from the task;
    // RunGames returns the outcomes in list order for this.
    int kept = 0;
    for (size_t i = 0; i < games.size(); ++i) {
        const sim::GameOutcome& g = games[i];
        if (!g.replayed) continue;
        bool best = true;
        for (size_t j = 0; j < games.size() && best; ++j) {
            const sim::GameOutcome& o = games[j];
            if (j == i || !o.replayed || o.level != g.level) continue;
            // Equal scores go to the lower index, so exactly one recorded game per level stays
            // best. If games 2 and 5 both have 500, game 2 survives (5 > 2) and game 5 does not (2
            // > 5 is false). Whether the game was passed plays no part.
            best = o.score < g.score || (o.score == g.score && j > i);
        }
        std::error_code ec;
        const std::string from = GameReplayPath(dir, tasks[i]);
        if (!best) {
            std::filesystem::remove(from, ec);
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "level-%03d.txt", g.level);
        std::filesystem::rename(from, dir + name, ec);
        // After a failed rename the game's file stays under its temporary name and is not counted.
        if (ec) std::fprintf(stderr, "bubbles-sim: cannot keep the replay of level %d: %s\n", g.level, ec.message().c_str());
        else ++kept;
    }
    return kept;
}

}  // namespace

// Checks the options and the configuration, prepares a save directory and the bot, then takes one
// of two ways: a campaign, which returns early, or a task list played through RunGames, whose
// outcomes feed the trace, the replays, the statistics and the calibration in turn. Exit codes are
// 2 for a bad command line, 1 for anything that failed later and 0 otherwise.
int main(int argc, char** argv) {
    Options o;
#ifdef BUBBLES_ASSET_DIR
    // The defaults are set before ParseOptions runs, so --assets and --level-files replace them.
    o.assets = BUBBLES_ASSET_DIR;
#else
    o.assets = "assets";
#endif
#ifdef BUBBLES_LEVEL_SOURCE_DIR
    o.levelFiles = BUBBLES_LEVEL_SOURCE_DIR;
#else
    o.levelFiles = "assets/levels";
#endif
    if (const int rc = ParseOptions(argc, argv, o)) return rc < 0 ? 0 : rc;
    const std::string assets = WithSlash(o.assets);
    // Without its configuration every level would read as absent: say so, not
    // an empty table.
    const std::string config = assets + "kqgame3config.db";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(config, ec) || std::filesystem::file_size(config, ec) == 0) {
        std::fprintf(stderr, "bubbles-sim: no configuration database at %s (use --assets DIR)\n", config.c_str());
        return 1;
    }
    // A writable array, because mkdtemp replaces the X's in place; afterwards it holds the path
    // that is removed at the end.
    char scratch[] = "/tmp/bubbles-sim-XXXXXX";
    std::string dataDir = o.dataDir;
    // Only a directory made here is deleted; one named with --data-dir belongs to the user and
    // stays.
    bool scratchMade = false;
    if (dataDir.empty()) {
        if (!mkdtemp(scratch)) {
            std::fprintf(stderr, "bubbles-sim: cannot make a scratch directory\n");
            return 1;
        }
        dataDir = scratch;
        scratchMade = true;
    }
    dataDir = WithSlash(dataDir);
    std::string error;
    data::DataDirLock saveLock;
    // Taken before the bot is initialised on this directory.
    if (!saveLock.Acquire(dataDir, error)) {
        std::fprintf(stderr, "bubbles-sim: %s\n", error.c_str());
        return 1;
    }
    BotPlayer bot;
    if (!bot.Init(assets, dataDir, error)) {
        std::fprintf(stderr, "bubbles-sim: %s\n", error.c_str());
        return 1;
    }

    // A campaign runs in this process, one bot after the other, and returns from this block; the
    // level range, the number of runs and the workers have no part in it.
    if (o.campaign) {
        int rc = 0;
        std::string tables;
        for (BotKind kind : o.bots) {
            // Each kind gets a directory of its own, so one bot's progress is not carried into the
            // next bot's campaign. A failure leaves the loop rather than main, so the scratch
            // directory is still removed below.
            if (!bot.UseNewSave(dataDir + "campaign-" + BotName(kind), error)) {
                std::fprintf(stderr, "bubbles-sim: %s\n", error.c_str());
                rc = 1;
                break;
            }
            const sim::CampaignReport report = sim::PlayCampaign(bot, kind, o.seed, o.pattern);
            const std::string table = sim::CampaignTable(report);
            std::fprintf(stdout, "%s\n", table.c_str());
            // The table has already been printed, so a file that cannot be updated costs only the
            // exit code and the next bot still plays.
            if (!o.table.empty() && !sim::PutCampaignSection(o.table, kind, table, o.seed, o.pattern, error)) {
                std::fprintf(stderr, "bubbles-sim: %s\n", error.c_str());
                rc = 1;
            }
        }
        if (scratchMade) {
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        }
        return rc;
    }

    // Which levels exist is known before any game: the default range ends
    // with the configuration's last level.
    std::vector<int> levels, absent;
    // shotsGiven and thresholds run parallel to levels: index i means the same level in all three,
    // and the calibration below depends on it. Absent levels go into none of them.
    std::vector<int> shotsGiven;
    std::vector<sim::StarThresholds> thresholds;
    for (int level = o.from; level <= o.to; ++level) {
        LevelDataPtr data = ConfigDao::sharedConfigDao()->QueryBoardLevelData(level);
        if (!data || data->getBubbleAtArray().empty()) {
            // If the last level were 120, "--levels 118-125" would play 118 to 120 and put 121 to
            // 125 into absent.
            if (!o.rangeGiven) break;
            absent.push_back(level);
            continue;
        }
        levels.push_back(level);
        shotsGiven.push_back(data->getShootBubbleCount());
        thresholds.push_back(sim::StarThresholds{static_cast<int>(data->getStar1Score()),
                                                 static_cast<int>(data->getStar2Score()),
                                                 static_cast<int>(data->getStar3Score())});
    }
    if (levels.empty()) {
        if (o.from == o.to) std::fprintf(stderr, "bubbles-sim: level %d does not exist in %s\n", o.from, config.c_str());
        else std::fprintf(stderr, "bubbles-sim: levels %d-%d do not exist in %s\n", o.from, o.to, config.c_str());
        return 1;
    }

    std::vector<sim::GameTask> tasks;
    for (int level : levels)
        for (BotKind kind : o.bots) {
            // --run R makes both ends R, so one game is played per level and bot. Otherwise two
            // levels, two bots and three runs give 12 tasks, ordered by level, then bot, then run.
            const int first = o.onlyRun ? o.onlyRun : 1, last = o.onlyRun ? o.onlyRun : o.runs;
            for (int run = first; run <= last; ++run) tasks.push_back(sim::GameTask{level, static_cast<int>(kind), run});
        }
    const long seed = o.seed;
    const std::string replays = WithSlash(o.replays);
    if (!replays.empty()) {
        std::error_code made;
        std::filesystem::create_directories(replays, made);
        // create_directories also returns false when the directory already exists, so its result
        // says little; what counts is whether a directory is there now.
        if (!std::filesystem::is_directory(replays, made)) {
            std::fprintf(stderr, "bubbles-sim: cannot make the replay directory %s\n", o.replays.c_str());
            return 1;
        }
    }
    // Runs inside a worker when there are several. It holds bot and replays by reference, which
    // works because both live in main until RunGames has returned.
    const sim::PlayGame play = [&bot, seed, &replays](const sim::GameTask& t) {
        // Every game is recorded as it is played (its draws come from the
        // replay's seed); the best of each level is kept afterwards.
        ReplaySession* session = ReplaySession::shared();
        if (!replays.empty()) session->RecordInMemory();
        // The seed is made from the base seed, level and run but not the bot, so every bot gets
        // the same game seed for a given level and run.
        const RunResult r = bot.PlayLevel(t.level, static_cast<BotKind>(t.bot), sim::GameSeed(seed, t.level, t.run));
        bool replayed = false;
        if (!replays.empty()) {
            session->FinishRecordingNow();
            std::string error;
            if (session->HasRecording()) {
                // The outcome carries plain numbers only, so the recording itself travels as a
                // file, which the parent finds again by the task's name. A failed save leaves
                // replayed false and KeepBestReplays passes the game over.
                replayed = replay::Save(GameReplayPath(replays, t), session->getRecording(), error);
                if (!replayed) std::fprintf(stderr, "bubbles-sim: %s\n", error.c_str());
            }
        }
        sim::GameOutcome g = OutcomeOf(t, r);
        g.replayed = replayed;
        return g;
    };
    // Each worker plays into its own copy of the scratch save.
    sim::WorkerHooks hooks;
    // The worker's number names the directory, and the end hook builds the same name to remove it.
    // With one job neither hook runs and the bot plays in dataDir itself.
    hooks.start = [&bot, &dataDir](int worker) {
        std::string why;
        if (!bot.UseSaveCopy(dataDir + "worker-" + std::to_string(worker), why))
            std::fprintf(stderr, "bubbles-sim: %s\n", why.c_str());
    };
    hooks.end = [&dataDir](int worker) {
        std::error_code ignored;
        std::filesystem::remove_all(dataDir + "worker-" + std::to_string(worker), ignored);
    };
    std::vector<sim::GameOutcome> games;
    const bool ran = sim::RunGames(tasks, o.jobs, play, games, error, hooks);
    // Comes before the test of ran, so the scratch directory goes away after a failed run too.
    if (scratchMade) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    if (!ran) {
        std::fprintf(stderr, "bubbles-sim: %s\n", error.c_str());
        return 1;
    }
    if (o.trace)
        for (const sim::GameOutcome& g : games) {
            // The seeds are not part of the outcome; they are worked out again from seed, level
            // and run, which gives the values the game was played with.
            const sim::GameSetup setup = sim::SetupFor(sim::GameSeed(seed, g.level, g.run));
            std::fprintf(stderr, "level %d run %d: %s score %.0f stars %d fired %d left %d (%s) bot %s game seed %ld clock %ld\n",
                         g.level, g.run, g.passed ? "passed" : "failed", g.score, g.stars, g.shotsFired, g.shotsLeft,
                         FailureName(static_cast<Failure>(g.failure)), BotName(static_cast<BotKind>(g.bot)), setup.runSeed,
                         setup.clockSeconds);
        }

    if (!replays.empty()) {
        const int kept = KeepBestReplays(replays, tasks, games);
        std::fprintf(stderr, "bubbles-sim: wrote the replays of %d levels to %s\n", kept, o.replays.c_str());
        for (int level : levels) {
            bool any = false;
            for (const sim::GameOutcome& g : games) any = any || (g.level == level && g.replayed);
            if (!any) std::fprintf(stderr, "bubbles-sim: no replay of level %d was written\n", level);
        }
    }

    const std::vector<sim::LevelStats> stats = sim::Summarise(games);
    if (o.json) sim::PrintJson(stdout, stats);
    else sim::PrintTable(stdout, stats);

    int rc = 0;
    if (o.calibrate) {
        // The thresholds are set from the player who swaps with the cat when it played.
        const BotKind person = o.Plays(BotKind::Swapper) ? BotKind::Swapper : BotKind::Casual;
        std::vector<sim::Proposal> proposals;
        for (size_t i = 0; i < levels.size(); ++i) {
            // Named casual, but it points to the swapper's figures when that bot played. Both
            // pointers lead into stats and stay null if that bot has no entry for the level.
            const sim::LevelStats* casual = nullptr;
            const sim::LevelStats* strong = nullptr;
            for (const sim::LevelStats& s : stats) {
                if (s.level != levels[i]) continue;
                if (s.bot == person) casual = &s;
                else if (s.bot == BotKind::Strong) strong = &s;
            }
            proposals.push_back(sim::ProposeStars(levels[i], casual, strong));
            proposals.back().shotsGiven = shotsGiven[i];
            proposals.back().current = thresholds[i];
        }
        // On stderr when the figures go to a tool as JSON.
        FILE* to = o.json ? stderr : stdout;
        std::fprintf(to, "\nproposed thresholds (three stars at the %s)\nlevel   Star_1   Star_2   Star_3  from\n",
                     "35th percentile of finished games to level 20 (one and two stars at the 5th and 20th),\n"
                     "80th to 60, 85th to 90, 90th after");
        for (const sim::Proposal& p : proposals) {
            if (p.made)
                std::fprintf(to, "%5d  %7d  %7d  %7d  %s\n", p.level, p.stars.star1, p.stars.star2, p.stars.star3, p.from);
            else
                std::fprintf(to, "%5d  kept: %s\n", p.level, p.note.c_str());
        }
        if (o.write) {
            int written = 0;
            // Not const: written is set on each proposal whose file was changed, before the
            // proposals are handed to PlaytestTable.
            for (sim::Proposal& p : proposals) {
                if (!p.made) continue;
                char name[32];
                std::snprintf(name, sizeof name, "level%03d.txt", p.level);
                const std::string path = WithSlash(o.levelFiles) + name;
                if (!sim::WriteStarLines(path, p.level, p.stars, error)) {
                    std::fprintf(stderr, "bubbles-sim: %s\n", error.c_str());
                    // One level file that cannot be written does not stop the others; it only
                    // makes the exit code 1.
                    rc = 1;
                    continue;
                }
                p.written = true;
                ++written;
            }
            std::fprintf(to, "wrote the thresholds of %d levels into %s (rebuild to compile them)\n", written,
                         o.levelFiles.c_str());
        }
        if (!o.table.empty()) {
            std::string existing;
            std::error_code sizeError;
            const auto size = std::filesystem::file_size(o.table, sizeError);
            // The limit is 1,048,576 bytes, tested before anything is read or truncated. If the
            // size cannot be had, as for a file that does not exist yet, the test is skipped and
            // the table starts from empty text.
            if (!sizeError && size > (1u << 20)) {
                std::fprintf(stderr, "bubbles-sim: %s is over a megabyte: not a play-test table, left alone\n",
                             o.table.c_str());
                return 1;
            }
            {
                // The inner block closes this stream before the same path is opened for writing.
                // The old text has to be in memory by then, since opening with trunc empties the
                // file.
                std::ifstream in(o.table);
                std::ostringstream text;
                if (in) text << in.rdbuf();
                existing = text.str();
            }
            std::ofstream out(o.table, std::ios::trunc);
            out << sim::PlaytestTable(existing, proposals, stats, person);
            // Buffered text may not have reached the file yet; flushing first lets the test below
            // see a write that fails.
            out.flush();
            if (!out) {
                std::fprintf(stderr, "bubbles-sim: cannot write %s\n", o.table.c_str());
                rc = 1;
            }
        }
    }
    // Left until the end so that the levels that do exist are still played and reported; the exit
    // code is 1 even if everything else succeeded.
    if (!absent.empty()) {
        std::fprintf(stderr, "bubbles-sim: %zu asked-for levels do not exist in %s (the first is level %d)\n",
                     absent.size(), config.c_str(), absent.front());
        return 1;
    }
    return rc;
}
