/*
 * Carries a player save between the database and a JSON text file. Export fills a SaveSnapshot
 * from the tables, turns it into JSON and moves the finished file into place. Import reads, parses
 * and checks the whole file before the database is touched, then replaces four tables inside one
 * savepoint. A step that can fail returns false and fills an error string, which ends up in the
 * result message and the log. Field names written on export must match those the readers ask for,
 * since missing and unknown fields are both refused.
 */
#include "data/SaveTransfer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <set>

#include "data/BaseDao.h"
#include "data/JsonValue.h"
#include "data/RowReader.h"
#include "engine/Log.h"

namespace data {
namespace {

constexpr const char* kFormatName = "bubbles-save";
constexpr int kFormatVersion = 1;

// ---- Checked reading of one JSON object into fields ----
class FieldReader {
public:
    // Keeps references to object and error, so both must outlive the reader. where goes in front
    // of each message, as in "levels[3]: missing Star".
    FieldReader(const JsonValue& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {}

    // The range test comes before the cast, so out never gets a value an int cannot hold. With a
    // range of 0 to 3, 2.0 is taken as 2, while 2.5 and 4 are refused and out keeps its old value.
    bool Int(const char* name, int lo, int hi, int& out) {
        const JsonValue* v = Get(name);
        if (!v) return false;
        if (v->kind != JsonValue::Number || v->number != std::floor(v->number) || v->number < lo || v->number > hi)
            return Fail(std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
        out = int(v->number);
        return true;
    }

    // 16777217 would become 16777216 as a float, so it is refused; 16777218 survives the round
    // trip and passes. A fraction such as 0.1 skips that test and is stored as the nearest float.
    bool Real(const char* name, double lo, double hi, float& out) {
        const JsonValue* v = Get(name);
        if (!v) return false;
        if (v->kind != JsonValue::Number || v->number < lo || v->number > hi)
            return Fail(std::string(name) + " must be a number from " + Num(lo) + " to " + Num(hi));
        // Counts are kept as floats: a whole number beyond what a float holds
        // exactly would be stored as its neighbour without a word.
        if (v->number == std::floor(v->number) && double(float(v->number)) != v->number)
            return Fail(std::string(name) + " " + std::to_string((long long)(v->number)) +
                        " cannot be kept exactly; whole numbers up to 16777216 can");
        out = float(v->number);
        return true;
    }

    // Every member must have been read: an unknown one is most likely a typo.
    bool NoOthers() {
        // Must run after the reads, because Get fills seen_ as fields are asked for; called
        // earlier, it would report valid fields as unknown.
        for (auto& m : object_.members)
            if (!seen_.count(m.first)) return Fail("unknown field \"" + m.first + "\"");
        return true;
    }

private:
    static std::string Num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    const JsonValue* Get(const char* name) {
        seen_.insert(name);
        const JsonValue* v = object_.Find(name);
        if (!v) Fail(std::string("missing ") + name);
        return v;
    }
    bool Fail(const std::string& what) {
        error_ = where_ + ": " + what;
        return false;
    }

    const JsonValue& object_;
    std::string where_;
    std::string& error_;
    std::set<std::string> seen_;
};

// Apart from 0, the values lie 20 apart. The range test in ReadUser alone would let 22 through.
bool IsLockLevel(int v) { return v == 0 || v == 21 || v == 41 || v == 61 || v == 81; }

// The && chain stops at the first bad field, so error names that one and later fields of u stay as
// they were. NoOthers stands last, when all known names have been asked for.
bool ReadUser(const JsonValue& v, DBUserInfo& u, std::string& error) {
    if (v.kind != JsonValue::Object) return (error = "user must be an object"), false;
    FieldReader r(v, "user", error);
    const int big = 2147483647;
    bool ok = r.Int("ID", 1, 1, u.ID) && r.Int("Level", 1, 120, u.Level) && r.Int("Health", 0, 100000, u.Health) &&
              r.Int("MaxHealth", 1, 1000, u.MaxHealth) && r.Int("CoolTime", 1, 7 * 86400, u.CoolTime) &&
              r.Int("PreAddTime", 0, big, u.PreAddTime) && r.Real("Diamond", 0, 1e9, u.Diamond) &&
              r.Real("Coin", 0, 1e9, u.Coin) && r.Int("LockLevel", 0, 81, u.LockLevel) &&
              r.Int("IsRecharge", 0, 1, u.IsRecharge) && r.Int("IsNew", 0, 1, u.IsNew) &&
              r.Int("IsLucky", 0, 1, u.IsLucky) && r.Int("IsBluntshut", 0, 1, u.IsBluntshut) &&
              r.Int("LoginRewardTime", 0, big, u.LoginRewardTime) &&
              r.Int("ContinuousLogin", 0, big, u.ContinuousLogin) && r.NoOthers();
    // Tested only when ok, so that an earlier error is not overwritten.
    if (ok && !IsLockLevel(u.LockLevel)) return (error = "user: LockLevel must be 0, 21, 41, 61 or 81"), false;
    return ok;
}

// Appends in file order and accepts an empty array. On failure the entries read so far stay in
// out, so the caller must not use it.
bool ReadLevels(const JsonValue& v, std::vector<UserLevelInfo>& out, std::string& error) {
    if (v.kind != JsonValue::Array) return (error = "levels must be an array"), false;
    std::set<int> ids;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const JsonValue& item = v.items[i];
        std::string where = "levels[" + std::to_string(i) + "]";
        if (item.kind != JsonValue::Object) return (error = where + " must be an object"), false;
        UserLevelInfo l;
        FieldReader r(item, where, error);
        if (!(r.Int("ID", 1, 120, l.ID) && r.Int("Star", 0, 3, l.Star) && r.Int("Score", 0, 2147483647, l.Score) &&
              r.Int("PassCount", 0, 2147483647, l.PassCount) && r.NoOthers()))
            return false;
        // insert gives false in second when the ID is already in the set, so a second entry for
        // level 7 stops the import here.
        if (!ids.insert(l.ID).second) return (error = where + ": level " + std::to_string(l.ID) + " listed twice"), false;
        out.push_back(l);
    }
    return true;
}

// Works like ReadLevels: PID runs from 4 to 13 without repeats, so at most 10 entries can pass.
bool ReadProps(const JsonValue& v, std::vector<SaveSnapshot::Prop>& out, std::string& error) {
    if (v.kind != JsonValue::Array) return (error = "props must be an array"), false;
    std::set<int> ids;
    for (size_t i = 0; i < v.items.size(); ++i) {
        const JsonValue& item = v.items[i];
        std::string where = "props[" + std::to_string(i) + "]";
        if (item.kind != JsonValue::Object) return (error = where + " must be an object"), false;
        SaveSnapshot::Prop p;
        FieldReader r(item, where, error);
        if (!(r.Int("PID", 4, 13, p.PID) && r.Int("PCount", 0, 1000000, p.PCount) &&
              r.Int("PIsTeach", 0, 1, p.PIsTeach) && r.NoOthers()))
            return false;
        if (!ids.insert(p.PID).second) return (error = where + ": prop " + std::to_string(p.PID) + " listed twice"), false;
        out.push_back(p);
    }
    return true;
}

// An absent setting is an error and does not fall back to a default.
bool ReadSetting(const JsonValue& v, SettingData& s, std::string& error) {
    if (v.kind != JsonValue::Object) return (error = "settings must be an object"), false;
    FieldReader r(v, "settings", error);
    return r.Int("Music", 0, 1, s.Music) && r.Int("Sound", 0, 1, s.Sound) && r.Int("Cartoon", 0, 1, s.Cartoon) &&
           r.NoOthers();
}

// Fills the parameters in list order, runs the statement once and resets it, so one prepared
// INSERT serves many rows. The list needs a value for each ?, in column order: one left out would
// be NULL or keep the value of the previous row.
int Bind(sqlite3_stmt* stmt, std::initializer_list<double> values) {
    int i = 1;
    for (double v : values) {
        // Whole numbers below 2^31 in size are bound as integers, others as doubles: 250.0 goes in
        // as 250, 0.5 stays 0.5. The size test also keeps the cast in range.
        int rc = (v == std::floor(v) && std::fabs(v) < 2147483648.0) ? sqlite3_bind_int64(stmt, i, (sqlite3_int64)v)
                                                                      : sqlite3_bind_double(stmt, i, v);
        if (rc != SQLITE_OK) return rc;
        ++i;
    }
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The path is the player's own (from the command line), read as given.
bool ReadTextFile(const std::string& path, std::string& out, std::string& why) {
    // A FIFO or device would block the open or the read for ever; a save is a file.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return false;
    }
    // Set ahead for the failures below: open, read and size limit share this reason.
    why = "read error";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    out.clear();
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
        // Stops once the text passes 1048576 bytes, so a huge file does not fill memory; the same
        // limit below then makes the result false. A file of exactly that size still passes.
        if (out.size() > (1u << 20)) break;  // no save is this large
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    bool ok = !std::ferror(f) && out.size() <= (1u << 20);
    std::fclose(f);
    return ok;
}

// Writes beside the target and renames at the end, so a write that breaks off leaves the former
// file at path whole. On failure the .part file is removed.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
    std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return (error = "cannot create " + temp), false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first in the && so that it runs even after a short write. It also flushes
    // buffered bytes, so its failure means that text may be lost.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return (error = "cannot write " + path), false;
    }
    return true;
}

}  // namespace

// A save without props is fine and gives an empty list. On failure out may be partly filled.
bool ReadSnapshot(BaseDao& dao, SaveSnapshot& out, std::string& error) {
    out = SaveSnapshot();
    DBUserInfoPtr user = dao.QueryUserInfo();
    UserLevelDictPtr levels = dao.QueryLevelInfo();
    SettingDataPtr setting = dao.QuerySetting();
    if (!user || !levels || !setting) return (error = "the save cannot be read"), false;
    out.user = *user;
    for (auto& entry : *levels) out.levels.push_back(*entry.second);
    out.setting = *setting;
    SaveSnapshot::Prop prop;
    bool started = false;
    // A row's end is not signalled, so a finished prop is stored when the next row begins and the
    // last one after the call. With three rows, the second and third each push their predecessor,
    // and the final push adds the third. started keeps an empty table from yielding a blank prop.
    bool read = ForEachRow(
        dao.Dao(), "SELECT * FROM UserProperty",
        [&] {
            if (started) out.props.push_back(prop);
            started = true;
            // NULL columns are not passed on, so without this reset a row would inherit values
            // from the row before.
            prop = SaveSnapshot::Prop();
        },
        [&](const std::string& name, const char* text) {
            if (name == "PID") prop.PID = std::atoi(text);
            else if (name == "PCount") prop.PCount = std::atoi(text);
            else if (name == "PIsTeach") prop.PIsTeach = std::atoi(text);
        });
    if (!read) return (error = "the owned props cannot be read"), false;
    if (started) out.props.push_back(prop);
    return true;
}

// Replaces the whole save or nothing. The values must already be checked, as SnapshotFromJson does
// for ImportSave.
bool WriteSnapshot(BaseDao& dao, const SaveSnapshot& s, std::string& error) {
    sqlite3* db = dao.Dao().GetDatabase();
    if (!db) return (error = "the save cannot be opened"), false;
    struct Guard {
        DatabaseDao2& dao;
        sqlite3* db;
        std::vector<sqlite3_stmt*> stmts;
        bool done = false;
        // Runs on every return once the connection is held. Statements go first, because open ones
        // can keep a connection from closing. ROLLBACK TO undoes the changes but leaves the
        // savepoint on the stack, so RELEASE must follow to end it.
        ~Guard() {
            for (auto* st : stmts) sqlite3_finalize(st);
            if (!done) sqlite3_exec(db, "ROLLBACK TO import; RELEASE import;", nullptr, nullptr, nullptr);
            dao.CloseConnection(db);
        }
        sqlite3_stmt* Prepare(const char* sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return nullptr;
            stmts.push_back(st);
            return st;
        }
    } g{dao.Dao(), db, {}};
    // Copies the SQLite message at once, before the calls in Guard's destructor can replace it.
    auto fail = [&](const char* what) {
        error = std::string(what) + ": " + sqlite3_errmsg(db);
        return false;
    };
    if (sqlite3_exec(db, "SAVEPOINT import", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // No savepoint exists yet, so Guard must not roll back to it.
        g.done = true;
        return fail("cannot start writing the save");
    }
    // The deletes sit inside the savepoint, so a later failure brings the old rows back. Clearing
    // first also keeps levels and props that the new save lacks from staying behind.
    if (sqlite3_exec(db, "DELETE FROM UserInfo; DELETE FROM UserLevelInfo; DELETE FROM UserProperty; "
                         "DELETE FROM Setting;",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("cannot clear the save");
    sqlite3_stmt* user = g.Prepare(
        "INSERT INTO UserInfo (ID, Level, Health, MaxHealth, CoolTime, PreAddTime, Diamond, Coin, LockLevel, "
        "IsRecharge, IsNew, IsLucky, IsBluntshut, LoginRewardTime, ContinuousLogin) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* level = g.Prepare("INSERT INTO UserLevelInfo (ID, Star, Score, PassCount) VALUES(?,?,?,?)");
    sqlite3_stmt* prop = g.Prepare("INSERT INTO UserProperty (PID, PCount, PIsTeach) VALUES(?,?,?)");
    sqlite3_stmt* setting = g.Prepare("INSERT INTO Setting (Music, Sound, Cartoon) VALUES(?,?,?)");
    if (!user || !level || !prop || !setting) return fail("cannot prepare the save");
    const DBUserInfo& u = s.user;
    if (Bind(user, {double(u.ID), double(u.Level), double(u.Health), double(u.MaxHealth), double(u.CoolTime),
                    double(u.PreAddTime), double(u.Diamond), double(u.Coin), double(u.LockLevel),
                    double(u.IsRecharge), double(u.IsNew), double(u.IsLucky), double(u.IsBluntshut),
                    double(u.LoginRewardTime), double(u.ContinuousLogin)}) != SQLITE_OK)
        return fail("cannot write the profile");
    for (const UserLevelInfo& l : s.levels)
        if (Bind(level, {double(l.ID), double(l.Star), double(l.Score), double(l.PassCount)}) != SQLITE_OK)
            return fail("cannot write a level result");
    for (const SaveSnapshot::Prop& p : s.props)
        if (Bind(prop, {double(p.PID), double(p.PCount), double(p.PIsTeach)}) != SQLITE_OK)
            return fail("cannot write a prop");
    if (Bind(setting, {double(s.setting.Music), double(s.setting.Sound), double(s.setting.Cartoon)}) != SQLITE_OK)
        return fail("cannot write the settings");
    // Clearing the list after finalizing keeps Guard from finalizing the same statements twice.
    for (auto* st : g.stmts) sqlite3_finalize(st);
    g.stmts.clear();
    // Releasing the outermost savepoint commits. done is set only after that succeeds, so a failed
    // release still leads to the rollback.
    if (sqlite3_exec(db, "RELEASE import", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot commit the save");
    g.done = true;
    return true;
}

std::string SnapshotToJson(const SaveSnapshot& s) {
    const DBUserInfo& u = s.user;
    char buf[1024];
    // Nine significant digits bring any float back unchanged; plain %g would write 1234567 as
    // 1.23457e+06.
    std::snprintf(buf, sizeof buf,
                  "{\n  \"format\": %s,\n  \"version\": %d,\n  \"user\": {\"ID\": %d, \"Level\": %d, \"Health\": %d, "
                  "\"MaxHealth\": %d, \"CoolTime\": %d, \"PreAddTime\": %d, \"Diamond\": %.9g, \"Coin\": %.9g, "
                  "\"LockLevel\": %d, \"IsRecharge\": %d, \"IsNew\": %d, \"IsLucky\": %d, \"IsBluntshut\": %d, "
                  "\"LoginRewardTime\": %d, \"ContinuousLogin\": %d},\n",
                  JsonQuote(kFormatName).c_str(), kFormatVersion, u.ID, u.Level, u.Health, u.MaxHealth, u.CoolTime,
                  u.PreAddTime, double(u.Diamond), double(u.Coin), u.LockLevel, u.IsRecharge, u.IsNew, u.IsLucky,
                  u.IsBluntshut, u.LoginRewardTime, u.ContinuousLogin);
    std::string out = buf;
    out += "  \"levels\": [";
    // The comma goes before each entry but the first, so none trails the last, which JSON forbids.
    for (size_t i = 0; i < s.levels.size(); ++i) {
        const UserLevelInfo& l = s.levels[i];
        std::snprintf(buf, sizeof buf, "%s\n    {\"ID\": %d, \"Star\": %d, \"Score\": %d, \"PassCount\": %d}",
                      i ? "," : "", l.ID, l.Star, l.Score, l.PassCount);
        out += buf;
    }
    out += s.levels.empty() ? "],\n" : "\n  ],\n";
    out += "  \"props\": [";
    for (size_t i = 0; i < s.props.size(); ++i) {
        const SaveSnapshot::Prop& p = s.props[i];
        std::snprintf(buf, sizeof buf, "%s\n    {\"PID\": %d, \"PCount\": %d, \"PIsTeach\": %d}", i ? "," : "", p.PID,
                      p.PCount, p.PIsTeach);
        out += buf;
    }
    out += s.props.empty() ? "],\n" : "\n  ],\n";
    std::snprintf(buf, sizeof buf, "  \"settings\": {\"Music\": %d, \"Sound\": %d, \"Cartoon\": %d}\n}\n",
                  s.setting.Music, s.setting.Sound, s.setting.Cartoon);
    return out + buf;
}

// out is usable only when this returns true, since a failure may leave it half filled.
bool SnapshotFromJson(const std::string& text, SaveSnapshot& out, std::string& error) {
    out = SaveSnapshot();
    JsonValue root;
    if (!ParseJson(text, root, error)) return false;
    if (root.kind != JsonValue::Object) return (error = "the file is not a JSON object"), false;
    // Tested before version, so a foreign JSON file is reported as no save and not as an
    // unsupported version.
    const JsonValue* format = root.Find("format");
    if (!format || format->kind != JsonValue::String || format->text != kFormatName)
        return (error = std::string("not a save file (\"format\" must be \"") + kFormatName + "\")"), false;
    const JsonValue* version = root.Find("version");
    if (!version || version->kind != JsonValue::Number || version->number != kFormatVersion)
        return (error = "unsupported save version (expected " + std::to_string(kFormatVersion) + ")"), false;
    // Runs before the checks for missing parts, so a misspelt "prop" is reported as unknown and
    // not as missing props.
    for (auto& m : root.members)
        if (m.first != "format" && m.first != "version" && m.first != "user" && m.first != "levels" &&
            m.first != "props" && m.first != "settings")
            return (error = "unknown field \"" + m.first + "\""), false;
    const JsonValue* user = root.Find("user");
    const JsonValue* levels = root.Find("levels");
    const JsonValue* props = root.Find("props");
    const JsonValue* settings = root.Find("settings");
    if (!user) return (error = "missing user"), false;
    if (!levels) return (error = "missing levels"), false;
    if (!props) return (error = "missing props"), false;
    if (!settings) return (error = "missing settings"), false;
    return ReadUser(*user, out.user, error) && ReadLevels(*levels, out.levels, error) &&
           ReadProps(*props, out.props, error) && ReadSetting(*settings, out.setting, error);
}

// code becomes 0 on success alone; otherwise it keeps the value SaveTransferResult starts with.
SaveTransferResult ExportSave(const std::string& path) {
    SaveTransferResult result;
    SaveSnapshot snapshot;
    std::string error;
    if (!ReadSnapshot(*BaseDao::instance(), snapshot, error)) {
        result.message = "export failed: " + error;
    } else if (!WriteTextFile(path, SnapshotToJson(snapshot), error)) {
        result.message = "export failed: " + error;
    } else {
        result.code = 0;
        result.message = "save exported to " + path;
    }
    // Passed through "%s" because a path may contain % signs, which would be taken as format
    // codes.
    eng::Log("%s", result.message.c_str());
    return result;
}

// The database comes last in the chain, so a file that cannot be read or fails a check never
// reaches WriteSnapshot. ReadTextFile gives its reason in why, the later steps in error.
SaveTransferResult ImportSave(const std::string& path) {
    SaveTransferResult result;
    std::string text;
    std::string error;
    SaveSnapshot snapshot;
    std::string why;
    if (!ReadTextFile(path, text, why)) {
        result.message = "import refused: cannot read " + path + " (" + why + ")";
    } else if (!SnapshotFromJson(text, snapshot, error)) {
        result.message = "import refused: " + path + ": " + error + "; the current save is unchanged";
    } else if (!WriteSnapshot(*BaseDao::instance(), snapshot, error)) {
        result.message = "import failed: " + error + "; the current save is unchanged";
    } else {
        result.code = 0;
        result.message = "save imported from " + path;
    }
    eng::Log("%s", result.message.c_str());
    return result;
}

}  // namespace data
