// bubbles-assetgen: draws and synthesises every image, sheet, animation,
// particle file, bitmap font and sound the game loads.
//
//   bubbles-assetgen --out DIR --key KEY [--expect LISTFILE] [--only SUBSTR] [--jobs N]
//   bubbles-assetgen --list
//   bubbles-assetgen --desktop --out DIR   (the desktop's icons, plain PNGs)
#include "engine/Cores.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace assetgen;

namespace {

// Returns the exit code so main can write `return Usage(...)`: 2 marks a bad command line, while a
// run that fails returns 1. The text goes to stderr, leaving stdout to the --list output.
int Usage(const char* why)
{
    std::fprintf(stderr, "bubbles-assetgen: %s\n", why);
    std::fprintf(stderr,
                 "usage: bubbles-assetgen --out DIR --key KEY [--expect LISTFILE] [--only TEXT] [--jobs N]\n"
                 "       bubbles-assetgen --list\n"
                 "       bubbles-assetgen --desktop --out DIR [--list]\n");
    return 2;
}

// Reads one path per line into `out`, adding to what is there; repeated lines collapse in the set.
// Blank lines and lines with '#' in the first column are skipped. False means the file could not
// be opened; an empty file succeeds and adds nothing.
bool ReadList(const std::string& path, std::set<std::string>& out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // Strips the carriage return of a CRLF file, which would otherwise make every path differ
        // from the declared one. Leading spaces stay part of the path.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            out.insert(line);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string outDir, key, expectFile, only;
    bool list = false, desktop = false;
    unsigned jobsWanted = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own `i`, so the value is not parsed again as an option. The next
        // argument is taken whatever it looks like: `--out --list` names a directory "--list".
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc)
                return false;
            dst = argv[++i];
            return true;
        };
        if (a == "--out") {
            if (!value(outDir)) return Usage("--out needs a directory");
        } else if (a == "--key") {
            if (!value(key)) return Usage("--key needs a value");
        } else if (a == "--expect") {
            if (!value(expectFile)) return Usage("--expect needs a file");
        } else if (a == "--only") {
            if (!value(only)) return Usage("--only needs a text");
        } else if (a == "--jobs") {
            std::string n;
            if (!value(n)) return Usage("--jobs needs a number");
            // atoi gives 0 for text that is no number, and max lifts that to 1, so `--jobs 0` and
            // `--jobs abc` both run one thread. A jobsWanted of 0 is thus left to mean that the
            // option was not given.
            jobsWanted = static_cast<unsigned>(std::max(1, std::atoi(n.c_str())));
        } else if (a == "--list") {
            list = true;
        } else if (a == "--desktop") {
            desktop = true;
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }

    std::vector<Job> jobs = desktop ? DesktopJobs() : AllJobs();
    // Handled before the --out and --key checks, so listing needs neither. The set prints the
    // paths sorted, one per line, the form ReadList takes back through --expect.
    if (list) {
        std::set<std::string> all;
        for (const Job& j : jobs)
            all.insert(j.outputs.begin(), j.outputs.end());
        for (const std::string& f : all)
            std::printf("%s\n", f.c_str());
        return 0;
    }
    if (outDir.empty())
        return Usage("--out is required");
    // The desktop's files are never scrambled; any key will do for them.
    if (desktop && key.empty()) key = "unscrambled!";
    if (key.size() != 12)
        return Usage("--key must be exactly 12 characters (the image key)");

    // Collected from the whole job list before --only trims it, so --expect compares complete
    // sets. A path declared twice stops the run here, before any thread could write it.
    std::set<std::string> declared;
    for (const Job& j : jobs) {
        for (const std::string& f : j.outputs) {
            if (!declared.insert(f).second) {
                std::fprintf(stderr, "bubbles-assetgen: %s is written by two jobs\n", f.c_str());
                return 1;
            }
        }
    }
    if (!expectFile.empty()) {
        std::set<std::string> expected;
        if (!ReadList(expectFile, expected)) {
            std::fprintf(stderr, "bubbles-assetgen: cannot read the output list %s\n", expectFile.c_str());
            return 1;
        }
        if (expected != declared) {
            for (const auto& f : declared)
                if (!expected.count(f))
                    std::fprintf(stderr, "bubbles-assetgen: %s is generated but not in %s\n", f.c_str(),
                                 expectFile.c_str());
            for (const auto& f : expected)
                if (!declared.count(f))
                    std::fprintf(stderr, "bubbles-assetgen: %s is listed in %s but nothing generates it\n",
                                 f.c_str(), expectFile.c_str());
            std::fprintf(stderr, "bubbles-assetgen: refresh the list with `bubbles-assetgen --list`\n");
            return 1;
        }
    }
    if (!only.empty()) {
        // Matches the job's name, not its output paths, and is case-sensitive. When nothing
        // matches, `jobs` is empty and no worker starts.
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                  [&](const Job& j) { return j.name.find(only) == std::string::npos; }),
                   jobs.end());
    }

    OutputDir out(outDir, key);
    const auto start = std::chrono::steady_clock::now();
    // Jobs are independent; the slowest ones (tunes, the map) go first so the
    // threads finish together.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        // The atomic increment hands each index to exactly one worker. With 3 jobs and 2 workers,
        // 0, 1 and 2 are run, then 3 and 4 end the two loops. `jobs` must not change while the
        // threads run, and `out` is shared by them all.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (!jobs[i].run(out)) {
                // A failed job does not stop the others, so one run reports every failure.
                failed = true;
                out.AddError(jobs[i].name + ": failed");
            }
        }
    };
    // As many workers as the cores this process may run on (a build pinned to
    // two cores of sixteen starts two), unless told.
    unsigned n = jobsWanted ? jobsWanted : eng::UsableCores();
    // More threads than jobs would find nothing to do: 3 jobs on 8 cores start 3.
    n = std::min<unsigned>(n, static_cast<unsigned>(jobs.size()));
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back(worker);
    // Every worker must be finished before the results are read below; they also hold references
    // to main's locals.
    for (auto& t : threads)
        t.join();

    const auto written = out.Written();
    const std::set<std::string> writtenSet(written.begin(), written.end());
    // `jobs` is the trimmed list here, so with --only just the selected jobs must have written
    // their outputs.
    for (const Job& j : jobs)
        for (const std::string& f : j.outputs)
            if (!writtenSet.count(f)) {
                out.AddError(j.name + ": did not write " + f);
                failed = true;
            }
    for (const std::string& f : written)
        if (!declared.count(f)) {
            out.AddError("wrote " + f + ", which no job declares");
            failed = true;
        }
    for (const std::string& e : out.Errors())
        std::fprintf(stderr, "bubbles-assetgen: %s\n", e.c_str());
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An error left in `out` fails the run even when the job that reported it returned true.
    if (failed || !out.Errors().empty()) {
        std::fprintf(stderr, "bubbles-assetgen: FAILED\n");
        return 1;
    }
    std::printf("bubbles-assetgen: wrote %zu files to %s in %.1f s (%u %s)\n", written.size(), outDir.c_str(), secs, n,
                n == 1 ? "thread" : "threads");
    return 0;
}
