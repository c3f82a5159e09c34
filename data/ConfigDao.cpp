#include "data/ConfigDao.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/ConfigSchema.h"
#include "data/RowReader.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

ConfigDao* g_configDao = nullptr;

// A whole number as the game keeps it: a value beyond an int (a hand-edited or
// foreign file) is clamped and named, never wrapped into another meaning such
// as 4294967294 read as -2, unlimited shots.
int WholeNumber(const std::string& name, const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || std::isnan(v)) return 0;
    if (v > double(INT_MAX) || v < double(INT_MIN)) {
        eng::Log("configuration: %s %s is out of range, using %d", name.c_str(), text, v > 0 ? INT_MAX : INT_MIN);
        return v > 0 ? INT_MAX : INT_MIN;
    }
    return int(v);
}

bool FileExists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void FillProperty(PropertyInfo& p, const std::string& name, const char* text) {
    if (name == "ID") p.ID = WholeNumber(name, text);
    else if (name == "Name") p.Name = text;
    else if (name == "NameKey") p.NameKey = text;
    else if (name == "PropertyCount") p.PropertyCount = WholeNumber(name, text);
    else if (name == "MinLevel") p.MinLevel = WholeNumber(name, text);
    else if (name == "Price") p.Price = float(std::strtod(text, nullptr));
    else if (name == "AffectKey") p.AffectKey = text;
    else if (name == "BuyCount") p.BuyCount = WholeNumber(name, text);
    else if (name == "Icon") p.Icon = text;
}

void FillLevelConfig(LevelData& d, const std::string& name, const char* text) {
    auto real = [text] { return float(std::strtod(text, nullptr)); };
    if (name == "MapStyle") d.setMayStyle(WholeNumber(name, text));
    else if (name == "Star_1") d.setStar1Score(real());
    else if (name == "Star_2") d.setStar2Score(real());
    else if (name == "Star_3") d.setStar3Score(real());
    else if (name == "Teach") d.setTeachId(WholeNumber(name, text));
    else if (name == "ShootBubbleCount") d.setShootBubbleCount(WholeNumber(name, text));
    else if (name == "Coin_1") d.setCoin1(real());
    else if (name == "Coin_2") d.setCoin2(real());
    else if (name == "Coin_3") d.setCoin3(real());
    else if (name == "PassType") d.setPassType(WholeNumber(name, text));
}

}  // namespace

ConfigDao* ConfigDao::sharedConfigDao() {
    if (!g_configDao) g_configDao = new ConfigDao();
    return g_configDao;
}

void ConfigDao::ResetForTest() {
    delete g_configDao;
    g_configDao = nullptr;
}

ConfigDao::ConfigDao() {
    path_ = eng::FileUtils::getInstance()->getWritablePath() + data::kConfigDbName;
    dao_.setDatabaseName(path_);
    PlaceWorkingCopy();
}

void ConfigDao::PlaceWorkingCopy() {
    if (!FileExists(path_)) {
        CopyConfigDB();
        return;
    }
    // A copy that cannot be read (cut short, overwritten, left empty by an
    // install without the packaged file) would fail every level load for good;
    // it is replaced like an outdated one.
    sqlite3* db = dao_.GetDatabase();
    if (!db) return;
    // What the game reads: the item table and the first level's goals and board.
    // A copy that lost any of them would open every level empty.
    sqlite3_stmt* st = nullptr;
    int probe = sqlite3_prepare_v2(db,
                                   "SELECT (SELECT count(*) FROM Property) > 0 AND "
                                   "(SELECT count(*) FROM LevelConfig WHERE level=1) > 0 AND "
                                   "(SELECT count(*) FROM LevelMap WHERE level=1) > 0",
                                   -1, &st, nullptr);
    bool complete = false;
    if (probe == SQLITE_OK) {
        probe = sqlite3_step(st);
        if (probe == SQLITE_ROW) {
            complete = sqlite3_column_int(st, 0) != 0;
            probe = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    const bool busy = probe == SQLITE_BUSY || probe == SQLITE_LOCKED;
    if (busy) return;  // in use by another copy of the game: leave it be
    // A schema error (a table gone) reads as incomplete, anything else as unreadable.
    const bool unreadable = probe != SQLITE_OK && probe != SQLITE_ERROR;
    int version = unreadable || !complete ? 0 : GetConfigDBVersion();
    if (version >= data::kRequiredConfigVersion) return;
    // The copy replaces the old file in one rename, so the old one stays in place
    // whenever the packaged file cannot be had.
    eng::Log("configuration %s is %s, replacing it with the packaged one", path_.c_str(),
             unreadable ? "unreadable" : !complete ? "missing its item or level tables" : "outdated");
    CopyConfigDB();
}

int ConfigDao::CopyConfigDB() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    std::string packaged = files->fullPathForFilename(data::kConfigDbName);
    std::string bytes;
    if (packaged.empty() || !files->getFileData(packaged, bytes) || bytes.empty()) {
        // An empty working copy would make every level unreadable; keep what is there.
        eng::Log("packaged configuration %s is missing or empty", data::kConfigDbName);
        return 1;
    }
    // Written aside and renamed, so a copy cut short never stands as the working copy.
    std::string temp = path_ + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        eng::Log("cannot write configuration copy %s", temp.c_str());
        return 1;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path_.c_str()) != 0) {
        eng::Log("configuration copy to %s failed", path_.c_str());
        std::remove(temp.c_str());
    }
    return 1;
}

int ConfigDao::GetConfigDBVersion() {
    int version = 1;
    data::ForEachRow(dao_, "SELECT * FROM ConfigVersion", [&version](const std::string& name, const char* text) {
        if (name == "Version") version = WholeNumber(name, text);
    });
    return version;
}

PropertyDictPtr ConfigDao::ListPropertys() {
    auto dict = std::make_shared<PropertyDict>();
    PropertyInfoPtr current;
    bool read = data::ForEachRow(
        dao_, data::SqlFormat("SELECT * FROM %s", "Property"),
        [&] {
            if (current) (*dict)[current->ID] = current;
            current = PropertyInfo::create();
        },
        [&](const std::string& name, const char* text) { FillProperty(*current, name, text); });
    if (!read) return nullptr;
    if (current) (*dict)[current->ID] = current;
    return dict;
}

PropertyInfoPtr ConfigDao::GetPropertyInfo(int id) {
    PropertyInfoPtr found = PropertyInfo::create();
    bool read = data::ForEachRow(
        dao_, data::SqlFormat("SELECT * FROM %s WHERE ID=%d", "Property", id),
        [&] { found = PropertyInfo::create(); },
        [&](const std::string& name, const char* text) { FillProperty(*found, name, text); });
    return read ? found : nullptr;
}

LevelDataPtr ConfigDao::QueryBoardLevelData(int level) {
    LevelDataPtr levelData = LevelData::create();
    levelData->setLevel(level);
    int row = 0;
    bool read = data::ForEachRow(
        dao_, data::SqlFormat("SELECT * FROM LevelMap WHERE level=%d", level),
        [&](const std::string& name, const char* text) {
            if (name == "row_id") {
                row = WholeNumber(name, text);
            } else if (name.compare(0, 4, "col_") == 0) {
                levelData->SetBubbleAttribute(row, std::atoi(name.c_str() + 4), text);
            }
        });
    if (!read) return nullptr;
    bool configured = false;
    data::ForEachRow(dao_, data::SqlFormat("SELECT * FROM LevelConfig WHERE level=%d", level),
                     [&](const std::string& name, const char* text) {
                         configured = true;
                         FillLevelConfig(*levelData, name, text);
                     });
    if (!configured || levelData->getBubbleAtArray().empty()) {
        // Said once per load, so an empty board is never a silent mystery.
        eng::Log("configuration %s: level %d has no %s", path_.c_str(), level,
                 configured ? "board rows" : "goals (LevelConfig row)");
    }
    return levelData;
}
