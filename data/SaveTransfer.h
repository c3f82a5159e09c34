#pragma once
// The whole profile as one value, and its export to / import from a readable
// JSON file. An import is checked completely before the save is touched, and
// then replaces the profile in a single transaction.
#include <string>
#include <vector>

#include "data/UserRecords.h"

class BaseDao;

namespace data {

struct SaveSnapshot {
    struct Prop {
        int PID = 0;
        int PCount = 0;
        int PIsTeach = 0;
    };
    DBUserInfo user;
    std::vector<UserLevelInfo> levels;
    std::vector<Prop> props;
    SettingData setting;
};

bool ReadSnapshot(BaseDao& dao, SaveSnapshot& out, std::string& error);
// Replaces every row of the profile tables with the snapshot, all or nothing.
bool WriteSnapshot(BaseDao& dao, const SaveSnapshot& snapshot, std::string& error);

std::string SnapshotToJson(const SaveSnapshot& snapshot);
// Parses and checks every value; false with the reason on the first fault.
bool SnapshotFromJson(const std::string& text, SaveSnapshot& out, std::string& error);

struct SaveTransferResult {
    int code = 1;  // 0 done, 1 refused or failed
    std::string message;
};

// The command-line entry points: export the current save, or replace it.
SaveTransferResult ExportSave(const std::string& path);
SaveTransferResult ImportSave(const std::string& path);

}  // namespace data
