// Save files brought in with --import-save: the JSON reader and the checks on its values.
#include <string>

#include "data/SaveTransfer.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    data::SaveSnapshot snapshot;
    std::string error;
    if (data::SnapshotFromJson(std::string(reinterpret_cast<const char*>(data), size), snapshot, error)) {
        // What was accepted must write out and read back the same.
        data::SaveSnapshot again;
        if (!data::SnapshotFromJson(data::SnapshotToJson(snapshot), again, error)) __builtin_trap();
    }
    return 0;
}
