/*
 * Spreads a list of games over forked worker processes and gathers the results in list order. Each
 * worker has two pipes: the parent writes a task index down one, and the worker answers on the
 * other with that index followed by a GameOutcome. The parent polls the answer pipes, stores each
 * outcome at its index and at once hands that worker the next task. One worker lost in mid-game
 * fails the whole run, and the remaining workers are then killed. The task list itself never
 * crosses a pipe, since fork already copied it.
 */
#include "tools/sim/SimRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {

namespace {

// Used both as the message that tells a worker to leave and as the mark of a worker with no game
// in hand.
constexpr int32_t kNoMoreGames = -1;

// write may take only part of the data or be interrupted by a signal, so it is repeated until
// `size` bytes are out. False means the pipe can't be written, for instance because its reader is
// gone.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// True with `size` bytes read; false at the end of the pipe or on an error.
bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Leaves the loop when the task pipe ends, on kNoMoreGames, on an index outside the list or when
// an answer can't be written; the end hook runs in each of these cases.
[[noreturn]] void WorkerLoop(int worker, int tasksIn, int outcomesOut, const std::vector<GameTask>& tasks,
                             const PlayGame& play, const WorkerHooks& hooks) {
    if (hooks.start) hooks.start(worker);
    int32_t index = 0;
    while (ReadAll(tasksIn, &index, sizeof index) && index != kNoMoreGames) {
        if (index < 0 || static_cast<size_t>(index) >= tasks.size()) break;
        const GameOutcome o = play(tasks[static_cast<size_t>(index)]);
        if (!WriteAll(outcomesOut, &index, sizeof index) || !WriteAll(outcomesOut, &o, sizeof o)) break;
    }
    if (hooks.end) hooks.end(worker);
    // No exit handlers: the singletons and open files belong to the parent.
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int tasksOut = -1;   // parent writes game numbers
    int outcomesIn = -1;  // parent reads outcomes
    int32_t busyWith = kNoMoreGames;
};

// Resets the descriptor to -1, so a second call does nothing and can't close a number that has
// since been reused.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

std::string Describe(int status) {
    char buf[64];
    if (WIFSIGNALED(status)) std::snprintf(buf, sizeof buf, "killed by signal %d", WTERMSIG(status));
    else if (WIFEXITED(status)) std::snprintf(buf, sizeof buf, "exited with status %d", WEXITSTATUS(status));
    else std::snprintf(buf, sizeof buf, "stopped");
    return buf;
}

}  // namespace

bool RunGames(const std::vector<GameTask>& tasks, int jobs, const PlayGame& play, std::vector<GameOutcome>& out,
              std::string& error, const WorkerHooks& hooks) {
    // Sized up front so that outcomes can be stored by index as they arrive. After a failed run
    // the games not finished keep the default outcome, with played 0.
    out.assign(tasks.size(), GameOutcome{});
    if (tasks.empty()) return true;
    if (jobs <= 1) {
        for (size_t i = 0; i < tasks.size(); ++i) out[i] = play(tasks[i]);
        return true;
    }
    // More workers than tasks would have nothing to play.
    if (static_cast<size_t>(jobs) > tasks.size()) jobs = static_cast<int>(tasks.size());
    // Buffered output would be written once by every worker at its exit.
    std::fflush(stdout);
    std::fflush(stderr);
    // A worker that dies leaves its pipe without a reader: a write to it must
    // fail, not end this process.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    // Set before the forks, so the workers inherit it and also see a failed write instead of being
    // ended by the signal.
    sigaction(SIGPIPE, &ignore, &previous);

    std::vector<Worker> workers(static_cast<size_t>(jobs));
    bool ok = true;
    for (Worker& w : workers) {
        int down[2], up[2];
        if (pipe(down) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            ok = false;
            break;
        }
        if (pipe(up) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            close(down[0]);
            close(down[1]);
            ok = false;
            break;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            error = std::string("cannot start a worker: ") + std::strerror(errno);
            for (int fd : {down[0], down[1], up[0], up[1]}) close(fd);
            ok = false;
            break;
        }
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            // The ends this worker inherited from the workers started before it.
            for (Worker& other : workers) {
                // Entries from this one on have no descriptors yet. An inherited write end would
                // keep an earlier worker's task pipe open, and that worker would not see its end
                // when the parent closes it.
                if (&other == &w) break;
                CloseFd(other.tasksOut);
                CloseFd(other.outcomesIn);
            }
            // Does not return, so a child never goes on to fork workers of its own.
            WorkerLoop(static_cast<int>(&w - workers.data()), down[0], up[1], tasks, play, hooks);
        }
        close(down[0]);
        close(up[1]);
        w.pid = pid;
        w.tasksOut = down[1];
        w.outcomesIn = up[0];
    }

    size_t next = 0, done = 0;
    // With 3 tasks and 2 workers, the first calls hand out 0 and 1, the worker that answers first
    // gets 2, and the other then gets kNoMoreGames and its task pipe is closed.
    auto handOut = [&](Worker& w) {
        w.busyWith = next < tasks.size() ? static_cast<int32_t>(next++) : kNoMoreGames;
        // busyWith keeps the task number even when the write fails, so the end of that worker's
        // answer pipe is later reported as a lost game.
        if (!WriteAll(w.tasksOut, &w.busyWith, sizeof w.busyWith) || w.busyWith == kNoMoreGames) CloseFd(w.tasksOut);
    };
    if (ok)
        for (Worker& w : workers) handOut(w);
    while (ok && done < tasks.size()) {
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        for (Worker& w : workers) {
            if (w.outcomesIn < 0) continue;
            fds.push_back(pollfd{w.outcomesIn, POLLIN, 0});
            owners.push_back(&w);
        }
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("waiting for the workers failed: ") + std::strerror(errno);
            ok = false;
            break;
        }
        for (size_t i = 0; i < fds.size() && ok; ++i) {
            // A closed pipe sets POLLHUP here though only POLLIN was asked for, so a worker's
            // death also wakes this loop.
            if (!fds[i].revents) continue;
            Worker& w = *owners[i];
            int32_t index = 0;
            GameOutcome o;
            if (!ReadAll(w.outcomesIn, &index, sizeof index) || !ReadAll(w.outcomesIn, &o, sizeof o) ||
                index != w.busyWith) {
                CloseFd(w.outcomesIn);
                if (w.busyWith == kNoMoreGames) continue;  // it finished and left
                const GameTask& t = tasks[static_cast<size_t>(w.busyWith)];
                int status = 0;
                waitpid(w.pid, &status, 0);
                // Already reaped, so the closing loop must not wait for it again.
                w.pid = -1;
                char buf[160];
                std::snprintf(buf, sizeof buf, "a worker playing level %d (bot %d, run %d) %s", t.level, t.bot, t.run,
                              Describe(status).c_str());
                error = buf;
                ok = false;
                break;
            }
            out[static_cast<size_t>(index)] = o;
            ++done;
            handOut(w);
        }
    }
    for (Worker& w : workers) {
        CloseFd(w.tasksOut);  // a worker still waiting for a game reads the end and leaves
        CloseFd(w.outcomesIn);
    }
    for (Worker& w : workers) {
        if (w.pid <= 0) continue;
        // Without this the wait below would last until each worker had finished its current game.
        if (!ok) kill(w.pid, SIGKILL);
        int status = 0;
        while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGPIPE, &previous, nullptr);
    // Reached when no answer pipe was left open while outcomes were still due.
    if (ok && done < tasks.size()) {
        error = "the workers stopped before every game was played";
        ok = false;
    }
    return ok;
}

}  // namespace sim
