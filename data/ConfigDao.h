#pragma once
// The configuration database: items and levels, read-only. A working copy of the
// packaged file sits in the writable directory and is replaced when it is
// missing, outdated or unreadable.
#include <string>

#include "data/ConfigRecords.h"
#include "data/DatabaseDao.h"

class ConfigDao {
public:
    // Created on first call, which places the working copy.
    static ConfigDao* sharedConfigDao();
    // Tests: forget the singleton so the next call starts afresh.
    static void ResetForTest();

    // Writes the packaged file over the working copy; always 1.
    int CopyConfigDB();
    // Version of the working copy; 1 when it has no version row.
    int GetConfigDBVersion();
    PropertyDictPtr ListPropertys();
    // A record with its defaults when no row matches; null when unreadable.
    PropertyInfoPtr GetPropertyInfo(int id);
    LevelDataPtr QueryBoardLevelData(int level);

    DatabaseDao& Dao() { return dao_; }

private:
    ConfigDao();
    void PlaceWorkingCopy();

    DatabaseDao dao_;
    std::string path_;
};
