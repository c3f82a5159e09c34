/*
 * Parses the program's arguments into a CommandLine and settles the language, asset directory and
 * data directory that follow from them. ParseCommandLine looks each option up in kOptions and lets
 * that entry's setter check and store the value; rules about combinations run only after the loop,
 * so the order of options does not matter. Failures come back as a one-line message, and nothing
 * here prints or exits. ResolveAssetDir and PrepareDataDir do touch the file system, unlike the
 * parser.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/FileUtils.h"

namespace {

using Setter = std::function<bool(CommandLine&, const std::string& value, std::string& message)>;

// One row of the option table. takesValue decides whether the parser may consume the next
// argument; a setter without a value receives an empty string. A setter that returns false must
// fill the message, since that becomes the usage error.
struct Option {
    const char* name;
    bool takesValue;
    Setter set;
};

// Accepts a whole decimal number that fits a long and leaves `out` untouched on failure. "12x"
// stops at the x and is refused, as is "abc"; "-5", "+5" and leading blanks pass, because strtol
// takes them, so callers check the range themselves.
bool ParseLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    // strtol sets errno only on overflow and does not clear it, so an old ERANGE would make a good
    // number look bad.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno == ERANGE || !end || *end != '\0') return false;
    out = v;
    return true;
}

// The file and directory setters assign the field inside the call, so the value is already stored
// when it is checked here. After an error `out` is therefore partly filled and should not be used.
bool NonEmpty(const char* option, const std::string& value, std::string& message) {
    if (!value.empty()) return true;
    message = std::string("bubbles: ") + option + " needs a non-empty value";
    return false;
}

// The parser knows exactly the options listed here. Setters for plain switches return the value of
// their assignment, which is true and so also reports success.
const Option kOptions[] = {
    {"--headless", false, [](CommandLine& c, const std::string&, std::string&) { return c.headless = true; }},
    {"--frames", true,
     [](CommandLine& c, const std::string& v, std::string& m) {
         long n = 0;
         // Refusing 0 keeps frames == 0 free to mean "not given", which the --headless check below
         // relies on.
         if (!ParseLong(v, n) || n <= 0) {
             m = "bubbles: --frames expects a positive whole number, got '" + v + "'";
             return false;
         }
         c.frames = static_cast<unsigned long>(n);
         return true;
     }},
    {"--screenshot", true,
     [](CommandLine& c, const std::string& v, std::string& m) { return NonEmpty("--screenshot", c.screenshot = v, m); }},
    {"--script", true,
     [](CommandLine& c, const std::string& v, std::string& m) { return NonEmpty("--script", c.script = v, m); }},
    {"--data-dir", true,
     [](CommandLine& c, const std::string& v, std::string& m) { return NonEmpty("--data-dir", c.dataDir = v, m); }},
    {"--assets", true,
     [](CommandLine& c, const std::string& v, std::string& m) { return NonEmpty("--assets", c.assetsDir = v, m); }},
    {"--seed", true,
     [](CommandLine& c, const std::string& v, std::string& m) {
         if (!ParseLong(v, c.seed)) {
             m = "bubbles: --seed expects a whole number, got '" + v + "'";
             return false;
         }
         // Any long is a valid seed, 0 and negatives included, so a flag is needed to tell a given
         // 0 from the default.
         c.hasSeed = true;
         return true;
     }},
    {"--clock", true,
     [](CommandLine& c, const std::string& v, std::string& m) {
         // The number is stored before its range is checked; hasClock is set only once both tests
         // pass.
         if (!ParseLong(v, c.clockSeconds) || c.clockSeconds < 0 || c.clockSeconds > 253402300799L) {
             m = "bubbles: --clock expects seconds since 1970 (0 to 253402300799), got '" + v + "'";
             return false;
         }
         c.hasClock = true;
         return true;
     }},
    {"--lang", true,
     [](CommandLine& c, const std::string& v, std::string& m) {
         if (v != "zh" && v != "en") {
             m = "bubbles: --lang expects zh or en, got '" + v + "'";
             return false;
         }
         c.lang = v;
         return true;
     }},
    {"--mute", false, [](CommandLine& c, const std::string&, std::string&) { return c.mute = true; }},
    {"--help", false, [](CommandLine& c, const std::string&, std::string&) { return c.help = true; }},
    {"--version", false, [](CommandLine& c, const std::string&, std::string&) { return c.version = true; }},
    {"--export-save", true,
     [](CommandLine& c, const std::string& v, std::string& m) { return NonEmpty("--export-save", c.exportSave = v, m); }},
    {"--import-save", true,
     [](CommandLine& c, const std::string& v, std::string& m) { return NonEmpty("--import-save", c.importSave = v, m); }},
    {"--level", true,
     [](CommandLine& c, const std::string& v, std::string& m) {
         long n = 0;
         // The upper bound must be tested before the cast: where long has 64 bits, 4294967297
         // would typically shrink to level 1.
         if (!ParseLong(v, n) || n <= 0 || n > INT_MAX) {
             m = "bubbles: --level expects a level number (1 or more), got '" + v + "'";
             return false;
         }
         c.level = int(n);
         return true;
     }},
    {"--colour-blind", false, [](CommandLine& c, const std::string&, std::string&) { return c.colourBlind = true; }},
    {"--renderer", true,
     [](CommandLine& c, const std::string& v, std::string& m) {
         if (v != "auto" && v != "software" && v != "accelerated") {
             m = "bubbles: --renderer expects auto, software or accelerated, got '" + v + "'";
             return false;
         }
         c.renderer = v;
         return true;
     }},
    {"--record", true,
     [](CommandLine& c, const std::string& v, std::string& m) { return NonEmpty("--record", c.record = v, m); }},
    {"--replay", true,
     [](CommandLine& c, const std::string& v, std::string& m) { return NonEmpty("--replay", c.replay = v, m); }},
    // Later options go here.
};

// Names must match in full and in case, so "--frame" does not stand for "--frames". The pointer
// refers to the static table and stays valid.
const Option* Find(const std::string& name) {
    for (const auto& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

ParseResult Usage(std::string message) { return ParseResult{2, std::move(message)}; }

}  // namespace

// Stops at the first bad argument and returns its message. Each pass handles one option, plus the
// following argument when that is its value.
ParseResult ParseCommandLine(int argc, const char* const* argv, CommandLine& out) {
    // Starting from the defaults keeps values from an earlier parse out of the result.
    out = CommandLine();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string name = arg, value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Only the first '=' splits, so "--script=a=b" gives the value "a=b". "--frames="
            // counts as an inline empty value, which the setter then refuses.
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                inlineValue = true;
            }
        } else {
            return Usage("bubbles: unexpected argument '" + arg + "' (see --help)");
        }
        const Option* option = Find(name);
        if (!option) return Usage("bubbles: unknown option '" + name + "' (see --help)");
        // Only a leading "--" marks the next argument as an option, so "--seed -5" works. A value
        // that itself starts with "--" has to be given inline, as in "--script=--x".
        if (option->takesValue && !inlineValue) {
            // A following option is not a value: "--frames --headless" is a missing value.
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0)
                return Usage("bubbles: " + name + " needs a value (see --help)");
            value = argv[++i];
        } else if (!option->takesValue && inlineValue) {
            return Usage("bubbles: " + name + " takes no value");
        }
        std::string message;
        if (!option->set(out, value, message)) return Usage(message);
    }
    // Help and version skip the combination rules, so "--help --headless" succeeds without
    // --frames. Errors found in the loop still win: "--help --frames x" fails.
    if (out.help || out.version) return ParseResult{};
    if (!out.exportSave.empty() && !out.importSave.empty())
        return Usage("bubbles: --export-save and --import-save cannot be used together");
    if (!out.record.empty() && !out.replay.empty()) return Usage("bubbles: --record and --replay cannot be used together");
    // level is 0 unless --level was given, because its setter refuses anything below 1.
    if (!out.replay.empty() && out.level > 0) return Usage("bubbles: --replay opens the level it names; drop --level");
    if (!out.replay.empty() && !out.script.empty())
        return Usage("bubbles: --replay plays its own shots; it takes no --script");
    // A headless replay runs until its level has ended.
    if (out.headless && out.frames == 0 && out.replay.empty()) return Usage("bubbles: --headless needs --frames N");
    // The remaining rules refuse options that have an effect only in a headless run, rather than
    // ignoring them silently.
    if (!out.headless && !out.script.empty()) return Usage("bubbles: --script only works with --headless");
    if (!out.headless && !out.screenshot.empty()) return Usage("bubbles: --screenshot only works with --headless");
    if (!out.headless && out.hasClock) return Usage("bubbles: --clock only works with --headless");
    return ParseResult{};
}

// This text is written by hand and not built from kOptions, so a new or changed option has to be
// entered here as well.
std::string UsageText() {
    return "usage: bubbles [options]\n"
           "  (no options)          open the game window\n"
           "  --headless            run without a window or sound device (needs --frames)\n"
           "  --frames N            stop after N frames (1/60 s each when headless)\n"
           "  --screenshot FILE     headless: write the last frame as a PNG\n"
           "  --script FILE         headless: feed the timed touches of FILE\n"
           "  --seed S              seed the game's random numbers\n"
           "  --clock SECONDS       headless: start the game clock at SECONDS since 1970 (default 1767268800)\n"
           "  --data-dir DIR        keep saves and logs in DIR (default: the per-user data directory)\n"
           "  --assets DIR          read the game's assets from DIR\n"
           "  --lang zh|en          language of the texts (default: Chinese unless the locale is English)\n"
           "  --mute                start with music and sound off\n"
           "  --level N             open level N's game screen at once\n"
           "  --colour-blind        switch the colour-blind symbols on or off (the choice is kept)\n"
           "  --renderer R          the window's renderer: auto (default), software or accelerated\n"
           "  --record FILE         record the first level played (seed, start items, shots) to FILE\n"
           "  --replay FILE         play the game recorded in FILE back; headless: print its result and exit\n"
           "  --export-save FILE    write the whole save (profile, levels, props, settings) as JSON, then exit\n"
           "  --import-save FILE    check a JSON save and replace the current save with it, then exit\n"
           "  --help                show this text\n"
           "  --version             show the version\n";
}

// An unset and an empty variable are both passed over, and the first one with text decides alone:
// LC_ALL "de_DE" with LANG "en_US" gives "zh", because LANG is no longer looked at.
std::string ChooseLanguage(const std::string& flag, const char* lcAll, const char* lcMessages, const char* lang) {
    if (flag == "zh" || flag == "en") return flag;
    const char* locale = nullptr;
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) {
            locale = v;
            break;
        }
    // Comparing two letters covers forms such as "en_GB.UTF-8".
    return locale && std::strncmp(locale, "en", 2) == 0 ? "en" : "zh";
}

// On success the result is a directory that exists, ending in '/', so file names can be appended
// directly.
std::string ResolveAssetDir(const CommandLine& cmd, const std::string& besideExe, const std::string& builtIn,
                            std::string& message) {
    auto* files = eng::FileUtils::getInstance();
    std::string dir;
    // --assets is taken without a test here, so a mistyped directory ends in the error below
    // instead of a quiet fallback to another one.
    if (!cmd.assetsDir.empty()) dir = cmd.assetsDir;
    else if (!besideExe.empty() && files->isDirectoryExist(besideExe)) dir = besideExe;
    else dir = builtIn;
    if (dir.empty()) {
        message = "bubbles: no asset directory found" +
                  (besideExe.empty() ? std::string() : " (looked for '" + besideExe + "')") + "; use --assets DIR";
        return "";
    }
    if (!files->isDirectoryExist(dir)) {
        message = "bubbles: asset directory '" + dir + "' does not exist (use --assets DIR)";
        return "";
    }
    // Made absolute once here: the file layer treats a relative name as relative
    // to this directory, so a relative directory would be resolved twice.
    std::error_code ec;
    // The error_code form does not throw when the path cannot be made absolute; `dir` then stays
    // as it was. In /home/u, "assets/../data" becomes "/home/u/data".
    std::string absolute = std::filesystem::absolute(dir, ec).lexically_normal().string();
    if (!ec && !absolute.empty()) dir = absolute;
    // back() needs a non-empty string, which the check above ensures. A "." may already have
    // become "/home/u/", which must not get a second slash.
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool PrepareDataDir(const std::string& dir, std::string& message) {
    if (dir.empty()) {
        message = "bubbles: no data directory (use --data-dir DIR)";
        return false;
    }
    // The order matters: writability can only be tested once the directory exists.
    if (!eng::FileUtils::createDirectories(dir) || !eng::FileUtils::isDirectoryWritable(dir)) {
        message = "bubbles: cannot write to data directory '" + dir + "'";
        return false;
    }
    return true;
}
