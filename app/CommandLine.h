#pragma once
// The game's command line: what `bubbles` was asked to do, parsed without side
// effects so every error can be tested. Usage errors exit with 2, other start-up
// failures (a missing asset directory, an unwritable data directory) with 1;
// each is one line on stderr.
#include <string>

struct CommandLine {
    bool headless = false;
    unsigned long frames = 0;  // 0: until the window is closed
    std::string screenshot;    // PNG written after the last frame (headless)
    std::string script;        // timed touches fed to a headless run
    std::string dataDir;       // "" = the platform's per-user directory
    std::string assetsDir;     // "" = beside the executable, else the build's asset directory
    std::string lang;          // "", "zh" or "en"
    bool mute = false;
    bool hasSeed = false;
    long seed = 0;
    bool hasClock = false;
    long clockSeconds = 0;     // headless: the game clock's first moment (seconds since 1970, UTC)
    bool help = false;
    bool version = false;
    std::string exportSave;    // write the save as JSON to this file, then exit
    std::string importSave;    // replace the save with this JSON file, then exit
    int level = 0;             // open this level's game screen at once (0: the start screen)
    bool colourBlind = false;  // flip the stored colour-blind setting
    std::string renderer = "auto";  // the window's renderer: auto, software or accelerated
    std::string record;        // write the first level played to this replay file
    std::string replay;        // play this replay file back
    // Room for later options: add the field here and the option to the table in
    // CommandLine.cpp.
};

struct ParseResult {
    int exitCode = 0;     // 0 when parsing succeeded
    std::string message;  // the one line for stderr when it did not
    bool ok() const { return exitCode == 0; }
};

// argv[0] is the program name and is skipped. Options take their value as the
// next argument or after '=' ("--frames 60", "--frames=60"); given twice, the
// last one counts.
ParseResult ParseCommandLine(int argc, const char* const* argv, CommandLine& out);
std::string UsageText();

// The language of the texts: --lang when given, otherwise English only when
// the locale (LC_ALL, then LC_MESSAGES, then LANG; the first that is set)
// names English; Chinese, the game's own language, in every other case.
std::string ChooseLanguage(const std::string& flag, const char* lcAll, const char* lcMessages, const char* lang);

// The asset directory to use: --assets, else `besideExe` when it exists, else
// `builtIn`. "" with a message when the chosen directory does not exist.
std::string ResolveAssetDir(const CommandLine& cmd, const std::string& besideExe, const std::string& builtIn,
                            std::string& message);
// Creates the data directory when needed and checks that files can be written
// there; false with a message otherwise.
bool PrepareDataDir(const std::string& dir, std::string& message);
