#pragma once
// Where generated files go: every write is recorded so the run can be checked
// against the list of outputs the build expects. Image files are scrambled here.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

// XORs bytes 0..99 (or fewer, for a shorter buffer) with the 12-byte key, cycling.
// The same call undoes it.
void ScrambleImageBytes(std::string& data, const std::string& key);

class OutputDir {
public:
    OutputDir(std::string root, std::string imageKey);

    // Writes a file below the root, creating folders. Thread-safe. Returns false
    // and fills the error list when the file cannot be written.
    bool WriteFile(const std::string& relativePath, const std::string& data);
    // Writes PNG bytes after scrambling them with the image key.
    bool WriteImage(const std::string& relativePath, std::string pngBytes);

    std::vector<std::string> Written() const;
    std::vector<std::string> Errors() const;
    void AddError(const std::string& message);
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::string key_;
    mutable std::mutex mutex_;
    std::set<std::string> written_;
    std::vector<std::string> errors_;
};

}  // namespace assetgen
