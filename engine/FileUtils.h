#pragma once
// Asset search path (read-only game data) and the writable directory.
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();
    // Tests restore the first-use state with this.
    static void resetInstance();

    // Directories searched, in order, for a relative asset name.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void addSearchPath(const std::string& path);

    // The full path of an asset: an absolute name is returned as is; a relative
    // one is looked up along the search paths; "" when it is nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& path) const;  // relative names resolve via search paths
    bool isDirectoryExist(const std::string& path) const;

    // The whole file; false (and empty data) when it cannot be read.
    bool getFileData(const std::string& path, std::string& out) const;
    // Reads a small file named by its full path: false, with the reason in
    // `why` ("is not a regular file", "is 2147483648 bytes, more than 4096"),
    // for anything but a regular file of at most maxBytes.
    static bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why);
    std::string getStringFromFile(const std::string& path) const;

    // Where saves go. Always ends in a path separator. Set once at start-up.
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath() const { return writablePath_; }

    // Creates a directory and its parents; true when it exists afterwards.
    static bool createDirectories(const std::string& dir);
    // True when a file can be created inside dir.
    static bool isDirectoryWritable(const std::string& dir);

private:
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace eng
