/*
 * Writes generated files below one root and keeps a record of what succeeded and what failed.
 * Images are scrambled in memory and then take the same path as other files: create the folder,
 * write a temporary file, rename it, record the name. One mutex guards the record and the error
 * list, while the file work runs outside it.
 */
#include "tools/assetgen/OutputDir.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace assetgen {

void ScrambleImageBytes(std::string& data, const std::string& key)
{
    // Without this return the remainder below would divide by zero.
    if (key.empty())
        return;
    const size_t n = data.size() < 100 ? data.size() : 100;
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
}

OutputDir::OutputDir(std::string root, std::string imageKey)
    : root_(std::move(root)), key_(std::move(imageKey))
{
}

bool OutputDir::WriteFile(const std::string& relativePath, const std::string& data)
{
    namespace fs = std::filesystem;
    const fs::path full = fs::path(root_) / relativePath;
    std::error_code ec;
    fs::create_directories(full.parent_path(), ec);
    if (ec) {
        AddError("cannot create folder " + full.parent_path().string() + ": " + ec.message());
        return false;
    }
    // Write beside the target and rename, so an interrupted run never leaves a
    // truncated file that a later incremental build would take as up to date.
    const std::string tmp = full.string() + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        AddError("cannot open " + tmp + " for writing");
        return false;
    }
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The file is closed even after a short write. The result counts because buffered data may
    // fail to reach the disk only at this point.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        AddError("cannot write " + tmp);
        std::remove(tmp.c_str());
        return false;
    }
    fs::rename(tmp, full, ec);
    if (ec) {
        AddError("cannot rename " + tmp + ": " + ec.message());
        return false;
    }
    // Taken after the last AddError call, which locks the same non-recursive mutex and would
    // deadlock if it were held here.
    std::lock_guard<std::mutex> lock(mutex_);
    written_.insert(relativePath);
    return true;
}

// The bytes arrive by value, so scrambling leaves the caller's copy intact.
bool OutputDir::WriteImage(const std::string& relativePath, std::string pngBytes)
{
    ScrambleImageBytes(pngBytes, key_);
    return WriteFile(relativePath, pngBytes);
}

// Returns a copy made under the lock, sorted and without duplicates because it comes from a set.
std::vector<std::string> OutputDir::Written() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return {written_.begin(), written_.end()};
}

std::vector<std::string> OutputDir::Errors() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

void OutputDir::AddError(const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(message);
}

}  // namespace assetgen
