/* Preloaded into a game process by scripts/soak-payments.sh: counts the writes
 * and syncs made to the save (kqgame3.db and its journal) once the process has
 * set BUBBLES_KILL_ARMED, and kills the process with SIGKILL just before the
 * one numbered BUBBLES_KILL_AT (1 = the first). With BUBBLES_KILL_COUNT set to
 * a file, the number of writes and syncs seen is written there at exit, so a
 * run without a kill tells how many kill points a flow has. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long seen;

static int is_save(int fd) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = 0;
    return strstr(path, "/kqgame3.db") != NULL;
}

static void point(int fd) {
    if (!getenv("BUBBLES_KILL_ARMED") || !is_save(fd)) return;
    ++seen;
    const char* at = getenv("BUBBLES_KILL_AT");
    if (at && atol(at) == seen) raise(SIGKILL);
}

static void report(void) {
    const char* out = getenv("BUBBLES_KILL_COUNT");
    if (!out) return;
    FILE* f = fopen(out, "w");
    if (f) {
        fprintf(f, "%ld\n", seen);
        fclose(f);
    }
}

__attribute__((constructor)) static void init(void) { atexit(report); }

#define WRAP(ret, name, params, args, fdarg)              \
    ret name params {                                     \
        static ret(*real) params;                         \
        if (!real) real = (ret(*) params)dlsym(RTLD_NEXT, #name); \
        point(fdarg);                                     \
        return real args;                                 \
    }

WRAP(ssize_t, write, (int fd, const void* b, size_t n), (fd, b, n), fd)
WRAP(ssize_t, pwrite, (int fd, const void* b, size_t n, off_t o), (fd, b, n, o), fd)
WRAP(ssize_t, pwrite64, (int fd, const void* b, size_t n, off_t o), (fd, b, n, o), fd)
WRAP(int, fsync, (int fd), (fd), fd)
WRAP(int, fdatasync, (int fd), (fd), fd)
WRAP(int, ftruncate, (int fd, off_t len), (fd, len), fd)
WRAP(int, ftruncate64, (int fd, off_t len), (fd, len), fd)
