/*
 * Resolves asset names to paths and reads files whole, through one lazily created object that
 * holds the search directories and the writable directory. The file existence check and
 * getFileData both go through fullPathForFilename, so they agree on which file a name means.
 * Search directories are stored with a trailing slash, which lets lookups join by plain
 * concatenation. The static helpers take paths as given and ignore the search list.
 */
#include "engine/FileUtils.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
FileUtils*& Instance() {
    static FileUtils* instance = nullptr;
    return instance;
}

std::string WithSeparator(std::string dir) {
    if (dir.empty()) return dir;
    if (dir.back() != '/') dir += '/';
    return dir;
}

// The error_code overload turns a failed query into false instead of an exception.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!Instance()) {
        Instance() = new FileUtils();
        Instance()->writablePath_ = "./";
    }
    return Instance();
}

// Pointers obtained earlier from getInstance dangle after this; the next call builds an object
// with no search paths and "./" as writable path.
void FileUtils::resetInstance() {
    delete Instance();
    Instance() = nullptr;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& p : paths) addSearchPath(p);
}

void FileUtils::addSearchPath(const std::string& path) {
    if (path.empty()) return;
    const std::string dir = WithSeparator(path);
    // Compared after the slash is added, so "data" and "data/" are one entry, which keeps its
    // first position.
    for (const std::string& p : searchPaths_)
        if (p == dir) return;
    searchPaths_.push_back(dir);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    // Not checked for existence: for a missing absolute file, getFileData fails at the open
    // instead.
    if (name.front() == '/') return name;
    for (const std::string& dir : searchPaths_) {
        const std::string candidate = dir + name;
        // The first match wins: with "mods/" before "data/", a file present in both comes from
        // "mods/".
        if (IsRegularFile(candidate)) return candidate;
    }
    // With no search path set, names are relative to the working directory.
    if (searchPaths_.empty() && IsRegularFile(name)) return name;
    return "";
}

bool FileUtils::isFileExist(const std::string& path) const { return IsRegularFile(fullPathForFilename(path)); }

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    if (path.front() == '/') return fs::is_directory(path, ec);
    for (const std::string& dir : searchPaths_)
        if (fs::is_directory(dir + path, ec)) return true;
    return searchPaths_.empty() && fs::is_directory(path, ec);
}

bool FileUtils::getFileData(const std::string& path, std::string& out) const {
    out.clear();
    const std::string full = fullPathForFilename(path);
    if (full.empty()) {
        Log("FileUtils: %s: no such file on the search path", path.c_str());
        return false;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        Log("FileUtils: %s: cannot be opened", full.c_str());
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets failbit on ss, not on in, so it still succeeds with empty data.
    if (in.bad()) {
        Log("FileUtils: %s: read error", full.c_str());
        out.clear();
        return false;
    }
    out = ss.str();
    return true;
}

bool FileUtils::ReadSmallFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why) {
    out.clear();
    std::error_code ec;
    // A FIFO or a device would block or never end; only a file has a size to check.
    if (!fs::is_regular_file(path, ec)) {
        why = "is not a regular file";
        return false;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        why = "cannot be read: " + ec.message();
        return false;
    }
    if (size > maxBytes) {
        why = "is " + std::to_string(size) + " bytes, more than " + std::to_string(maxBytes);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    // One byte beyond the limit is requested: with maxBytes 4096, getting 4097 bytes reveals
    // growth. A shorter file sets eof and fail but not bad, hence the test below.
    out.resize(maxBytes + 1);
    in.read(&out[0], std::streamsize(maxBytes + 1));
    out.resize(size_t(in.gcount()));
    if (in.bad()) {
        out.clear();
        why = "cannot be read";
        return false;
    }
    if (out.size() > maxBytes) {  // grew since its size was taken
        out.clear();
        why = "is more than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    return true;
}

// A failed read and an empty file both give "".
std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string data;
    getFileData(path, data);
    return data;
}

void FileUtils::setWritablePath(const std::string& dir) { writablePath_ = dir.empty() ? "./" : WithSeparator(dir); }

bool FileUtils::createDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    // The return value is ignored because it is false for a directory that already exists.
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec);
}

bool FileUtils::isDirectoryWritable(const std::string& dir) {
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return false;
    // Permission bits say nothing on a read-only mount (or to root): try it.
    std::string probe = WithSeparator(dir) + ".write-test-XXXXXX";
    // mkstemp writes the unique name it chose into probe, which unlink then needs.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace eng
