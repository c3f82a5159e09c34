#pragma once
// One game owns a data directory at a time. Two processes on one save would
// each write the lives and coins they hold in memory over the other's, so the
// second one is turned away. The lock is the operating system's (flock on a
// file in the directory): it goes with the process however that ends, so a
// game that was killed never locks the player out.
#include <string>

namespace data {

class DataDirLock {
public:
    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock of `dir` for as long as this object lives. False, with a
    // one-line reason in `error`, when another process holds it or the lock
    // file cannot be made.
    bool Acquire(const std::string& dir, std::string& error);

    static constexpr const char* kFileName = "bubbles.lock";

private:
    int fd_ = -1;
};

}  // namespace data
