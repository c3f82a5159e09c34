/*
 * Takes an exclusive flock through a descriptor that stays open until destruction or the next
 * successful Acquire.
 */
#include "data/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace data {

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) close(fd_);
}

bool DataDirLock::Acquire(const std::string& dir, std::string& error) {
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += kFileName;
    // Without O_CLOEXEC a program started by the game would inherit the descriptor and could keep
    // the lock after the game exits.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make the lock file '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int why = errno;
        close(fd);
        error = why == EWOULDBLOCK ? "another game is already running on the save in '" + dir + "'; close it first"
                                   : "cannot lock the save in '" + dir + "': " + std::strerror(why);
        return false;
    }
    // Reached only with the new lock held, so a failed call keeps the earlier one.
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return true;
}

}  // namespace data
