// What the save survives: a damaged or foreign file is kept aside and a new
// profile starts beside it; the connection classes fail quietly and safely.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/data/SaveFixture.h"

namespace {

using savetest::SaveTest;

// Most checks tell an old save from a new profile by its level: MakeGoodSave stores 9, while a new
// profile starts at 1. The restart at its end drops the singletons, so the next call of instance()
// has to open the file again, in whatever state the test has left it.
class SaveRecovery : public SaveTest {
protected:
    // A save with progress in it, made with the default key.
    void MakeGoodSave() {
        BaseDao::instance()->UpdateUserLevelInfo(9);
        Restart();
    }
};

// A way to spoil the save file while the game does not have it in use.
struct DamageCase {
    const char* name;
    // Called twice in a test, first on the save with progress and then on the new profile that
    // replaced it, so it must work on both.
    std::function<void(const std::string& path)> damage;
    // Failures name the case, not its bytes.
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedSave : public SaveRecovery, public ::testing::WithParamInterface<DamageCase> {};

// Damages the save, starts the game, and then does the same again to the new profile.
TEST_P(DamagedSave, IsMovedAsideAndANewProfileStarts) {
    MakeGoodSave();
    GetParam().damage(UserPath());
    // Taken before the game starts, because opening the save moves the file away.
    std::string damagedBytes = testsupport::ReadFile(UserPath());

    DBUserInfoPtr user = BaseDao::instance()->QueryUserInfo();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Level, 1);
    EXPECT_TRUE(Logged("moved it to " + UserPath() + ".damaged-1")) << ::testing::PrintToString(log);
    EXPECT_EQ(testsupport::ReadFile(UserPath() + ".damaged-1"), damagedBytes);

    // A second damaged file does not overwrite the first one kept aside.
    Restart();
    // This now hits the new profile. The name ending in 1 is taken, so the file must go to the one
    // ending in 2.
    GetParam().damage(UserPath());
    BaseDao::instance();
    EXPECT_EQ(testsupport::ReadFile(UserPath() + ".damaged-1"), damagedBytes);
    EXPECT_TRUE(Logged(".damaged-2"));
}

// The cases run from files that cannot be read at all to one that opens normally. Their names
// become test names, so they must be unique and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedSave,
    ::testing::Values(
        DamageCase{"truncated",
                   [](const std::string& p) {
                       // SQLite pages are powers of two from 512 bytes up, so a cut at 700 ends
                       // inside a page.
                       std::string b = testsupport::ReadFile(p);
                       testsupport::WriteFile(p, b.substr(0, 700));
                   }},
        DamageCase{"cut_at_a_page_boundary",
                   [](const std::string& p) {
                       std::string b = testsupport::ReadFile(p);
                       testsupport::WriteFile(p, b.substr(0, 2048));
                   }},
        DamageCase{"garbage", [](const std::string& p) { testsupport::WriteFile(p, std::string(8192, '\x5a')); }},
        DamageCase{"tiny_garbage", [](const std::string& p) { testsupport::WriteFile(p, "oops"); }},
        // SQLite would take an empty file for a new database and start over silently.
        DamageCase{"empty", [](const std::string& p) { testsupport::WriteFile(p, ""); }},
        DamageCase{"first_page_flipped",
                   [](const std::string& p) {
                       std::string b = testsupport::ReadFile(p);
                       // Inverts 300 bytes and keeps the file's length. The first 16 bytes, where
                       // the cipher stores its salt, stay as they are, so the same key is derived
                       // and it is the page content that fails.
                       for (size_t i = 100; i < 400; ++i) b[i] = char(b[i] ^ 0xff);
                       testsupport::WriteFile(p, b);
                   }},
        // Every page decrypts and every query works, but a table's pages belong to
        // nothing any more: only the full page check sees it.
        DamageCase{"opens_but_fails_the_page_check",
                   [](const std::string& p) {
                       sqlite3* db = nullptr;
                       sqlite3_open(p.c_str(), &db);
                       // The key must be set before the first statement touches the file; 16 is
                       // its length in bytes.
                       sqlite3_key(db, "hbnqoxc203ta71km", 16);
                       // SQLite refuses direct changes to sqlite_master unless writable_schema is
                       // on. Deleting the row leaves the table's pages in the file with no owner.
                       // The result is not checked here, as the verdict below shows whether it
                       // worked.
                       sqlite3_exec(db,
                                    "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='Test'; "
                                    "PRAGMA writable_schema=OFF;",
                                    nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                       // A fresh connection reads the schema as the game will.
                       sqlite3_open(p.c_str(), &db);
                       sqlite3_key(db, "hbnqoxc203ta71km", 16);
                       sqlite3_stmt* st = nullptr;
                       sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
                       // The first row of quick_check is "ok" for a sound file and a description
                       // of the problem otherwise. An empty verdict means that no row came back,
                       // so the file could not be read. The case needs a third outcome: readable,
                       // but with a complaint.
                       std::string verdict = sqlite3_step(st) == SQLITE_ROW
                                                 ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                                 : "";
                       sqlite3_finalize(st);
                       sqlite3_close(db);
                       EXPECT_NE(verdict, "ok") << "the damage must leave a file the page check refuses";
                       EXPECT_NE(verdict, "") << "the damaged file must still open";
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// With a wrong key a good save looks just like garbage. It must be treated as a damaged file is,
// moved and not replaced, so that the player can get it back with the right key.
TEST_F(SaveRecovery, FileOfAnotherKeyIsKeptAsideNotOverwritten) {
    MakeGoodSave();
    // Set before the restart, which makes the key be looked up afresh.
    setenv("BUBBLES_DB_KEY", "another-key-entirely", 1);
    Restart();
    EXPECT_EQ(BaseDao::instance()->QueryUserInfo()->Level, 1);
    EXPECT_TRUE(Logged("moved it to"));
    EXPECT_TRUE(Logged("user database key: from the environment"));
    for (const std::string& line : log) EXPECT_EQ(line.find("another-key-entirely"), std::string::npos) << line;

    // The old file is intact and still opens with its own key.
    unsetenv("BUBBLES_DB_KEY");
    // Opens the kept file directly through the library, so the answer does not depend on the
    // game's own classes.
    sqlite3* db = nullptr;
    sqlite3_open((UserPath() + ".damaged-1").c_str(), &db);
    sqlite3_key(db, "hbnqoxc203ta71km", 16);
    sqlite3_stmt* st = nullptr;
    // Setting a wrong key does not fail by itself; the first statement that has to read the schema
    // does. A successful prepare therefore shows that the key fits.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT Level FROM UserInfo", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 9);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(SaveRecovery, KeyFromTheWritableDirectoryIsUsedAndNeverLogged) {
    // The blanks and the line end around the key are not part of it: the query below opens the
    // save with the bare text.
    testsupport::WriteFile(dir.file("dbkey.conf"), "  my-own-key-123 \n");
    BaseDao::instance();
    EXPECT_EQ(QueryWithPassphrase("SELECT Level FROM UserInfo", "my-own-key-123"), "1\n");
    // Searching backwards from position 0 tests for a prefix. The default key must fail here, or
    // the key file was not used.
    EXPECT_EQ(QueryWithPassphrase("SELECT Level FROM UserInfo").rfind("ERROR", 0), 0u);
    EXPECT_TRUE(Logged("dbkey.conf"));
    for (const std::string& line : log) EXPECT_EQ(line.find("my-own-key-123"), std::string::npos) << line;
}

// A key file that cannot be the save's key is refused with one line naming it,
// and the save made with the good key is neither opened nor moved aside.
TEST_F(SaveRecovery, ABadKeyFileLeavesTheSaveAlone) {
    // The first start creates the save with the key from the file, and level 9 marks it as the one
    // to protect.
    testsupport::WriteFile(dir.file("dbkey.conf"), "my-own-key-123\n");
    ASSERT_EQ(BaseDao::instance()->UpdateUserLevelInfo(9), 0);
    const struct {
        const char* what;
        // The huge text is one byte over the limit. The garbled one is given with its length
        // because it contains a zero byte, at which the string would otherwise end.
        std::string text;
        const char* says;
    } cases[] = {
        {"huge", std::string(data::UserDbKey::kMaxKeyFileBytes + 1, 'k'), "is 1025 bytes, more than 1024"},
        {"garbled", std::string("my-own\x01\x02key\0\xff\n", 15), "is not a line of text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // Cleared after the restart, so the messages checked below belong to this case.
        log.clear();
        testsupport::WriteFile(dir.file("dbkey.conf"), c.text);
        BaseData::sharedBaseData()->LoadUserInfo();
        EXPECT_NE(data::UserDbKey::Problem().find(c.says), std::string::npos) << data::UserDbKey::Problem();
        EXPECT_NE(data::UserDbKey::Problem().find(dir.file("dbkey.conf")), std::string::npos);
        EXPECT_TRUE(Logged(c.says));
        EXPECT_FALSE(std::filesystem::exists(UserPath() + ".damaged-1")) << "a good save is never moved aside";
        // Read with the good key, since the file on disk now holds a bad one. Level 9 shows that
        // no new profile was written over the save, and it leaves the save ready for the next
        // case.
        EXPECT_EQ(QueryWithPassphrase("SELECT Level FROM UserInfo", "my-own-key-123"), "9\n");
    }
}

// The counterpart of the damage cases: a check that is too strict would move a sound save aside
// and lose the player's progress from view.
TEST_F(SaveRecovery, GoodSaveIsNeverTouchedOnRestart) {
    MakeGoodSave();
    BaseDao::instance();
    EXPECT_EQ(BaseDao::instance()->QueryUserInfo()->Level, 9);
    EXPECT_FALSE(Logged("moved it"));
    EXPECT_FALSE(std::filesystem::exists(UserPath() + ".damaged-1"));
}

// Killed at random moments while writing: every start after finds a good save
// whose grouped writes are all there or all missing.
TEST_F(SaveRecovery, GameKilledWhileWritingLeavesAWholeSave) {
    // The child only updates level 1, so its row has to exist beforehand.
    UserLevelInfo first;
    first.ID = 1;
    BaseDao::instance()->InsertLevelInfo(first);
    Restart();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // The child sends one byte through this pipe after its first full pass, so the kill cannot
        // arrive before anything was written.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // The restart before each fork has dropped the parent's singletons, so the child opens the
        // save itself. A SQLite connection must not be carried across a fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            BaseDao* dao = BaseDao::instance();
            // Runs until the parent kills it. The values are tied together so that a torn write
            // shows: Star is Score modulo 4, and Level equals Health.
            for (int k = 1;; ++k) {
                UserLevelInfo r;
                r.ID = 1; r.Star = k % 4; r.Score = k;
                dao->UpdateLevelInfo(r);
                {
                    // The braces end the batch before the ready byte is sent. Both updates inside
                    // must arrive together or not at all.
                    BaseDao::WriteBatch batch(*dao);
                    dao->UpdateUserLevelInfo(k);
                    dao->UpdateUserHealthInfo(k);
                }
                // Leaves with _exit, so the child runs neither the rest of the test nor the
                // cleanup of the directory it shares with the parent.
                if (k == 1 && write(ready[1], "x", 1) != 1) _exit(3);
            }
        }
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of waiting for ever.
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // The delay grows from 500 microseconds in round 0 to 12400 in round 7, so the kills fall
        // at different points of the writing.
        usleep(useconds_t(500 + round * 1700));
        kill(child, SIGKILL);
        // Waits until the child is really gone, and its file locks with it, before the save is
        // opened again.
        waitpid(child, nullptr, 0);

        Restart();
        log.clear();
        DBUserInfoPtr user = BaseDao::instance()->QueryUserInfo();
        ASSERT_TRUE(user);
        EXPECT_FALSE(Logged("cannot be read")) << ::testing::PrintToString(log);
        EXPECT_GE(user->Level, 1);
        // The two values are written by separate updates, so they are equal only if the batch was
        // kept whole.
        EXPECT_EQ(user->Level, user->Health);
        UserLevelDictPtr levels = BaseDao::instance()->QueryLevelInfo();
        ASSERT_TRUE(levels && levels->count(1));
        // A Score of 7 must come with a Star of 3; a Star of 2 would belong to the write before.
        EXPECT_EQ(levels->at(1)->Score % 4, levels->at(1)->Star);
        Restart();
    }
}

// Out of space (here: the file may not grow): the write fails and says so, and
// the save opens afterwards with everything written before.
TEST_F(SaveRecovery, FullDiskFailsTheWriteButKeepsTheSave) {
    BaseDao* dao = BaseDao::instance();
    ASSERT_EQ(dao->UpdateUserLevelInfo(9), 0);
    std::string journal = UserPath() + "-journal";
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // The limit applies to each file, so it is set to the larger of the two sizes: what is there
    // can be rewritten, but neither file can grow past it. The size query throws for a missing
    // file, so the update above must have left a journal behind.
    tight.rlim_cur = std::max(std::filesystem::file_size(UserPath()), std::filesystem::file_size(journal));
    // Going over the limit raises this signal, which ends the process by default. Ignored, it
    // turns into a failed write that the game has to handle.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    int stored = 0, failed = 0;
    for (int id = 1; id <= 400; ++id) {
        UserLevelInfo l;
        l.ID = id; l.Star = 1; l.Score = 1000 + id; l.PassCount = 1;
        (dao->InsertLevelInfo(l) == 0 ? stored : failed) += 1;
    }
    // The limit holds for the whole process, so it is lifted before any check can leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_GT(failed, 0);
    EXPECT_TRUE(Logged("create tb error:"));

    Restart();
    log.clear();
    DBUserInfoPtr user = BaseDao::instance()->QueryUserInfo();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Level, 9);
    EXPECT_FALSE(Logged("cannot be read"));
    UserLevelDictPtr levels = BaseDao::instance()->QueryLevelInfo();
    ASSERT_TRUE(levels);
    // Works both ways: a write reported as stored is still there after the restart, and a failed
    // one left no row.
    EXPECT_EQ(int(levels->size()), stored);
}

TEST_F(SaveRecovery, ConnectionWithoutPathLogsAndTouchesNothing) {
    DatabaseDao2 dao;
    // A made-up pointer that is not followed. It is there to show that QueryNoClose sets its
    // output to null on failure.
    sqlite3_stmt* stmt = reinterpret_cast<sqlite3_stmt*>(1);
    EXPECT_EQ(dao.GetDatabase(), nullptr);
    EXPECT_EQ(dao.ExecSql("CREATE TABLE t(x)"), 1);
    EXPECT_EQ(dao.QueryNoClose("SELECT 1", &stmt), nullptr);
    EXPECT_EQ(stmt, nullptr);
    EXPECT_EQ(dao.Query("SELECT 1", &stmt), 1);
    int nulls = 0;
    for (const std::string& l : log) nulls += l == "DatabaseName is NULL";
    // One line for each of the four calls above.
    EXPECT_EQ(nulls, 4);
}

// Failure is reported as 1, with SQLite's reason in the log, and the connection object stays
// usable for the query that follows.
TEST_F(SaveRecovery, SecondCreateOfATableFailsWithCodeOne) {
    DatabaseDao dao;
    dao.setDatabaseName(dir.file("plain.db"));
    EXPECT_EQ(dao.ExecSql("CREATE TABLE t(x)"), 0);
    EXPECT_EQ(dao.ExecSql("CREATE TABLE t(x)"), 1);
    EXPECT_TRUE(Logged("create tb error:1,reason:table t already exists"));
    // A statement handed out by Query keeps its connection until finalized.
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(dao.Query("SELECT count(*) FROM t", &stmt), 0);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
}

// A directory where the save should be: one clear line that progress cannot be
// kept, not an open error per statement, and the game goes on in memory.
TEST_F(SaveRecovery, SavePathThatIsADirectoryIsReportedOnce) {
    // Must stand there before the first call of instance(), which opens the save.
    std::filesystem::create_directory(UserPath());
    BaseDao* dao = BaseDao::instance();
    // Thirty calls in all, so a message per statement would be far over the limits checked below.
    for (int i = 0; i < 10; ++i) {
        dao->AddCoin(5);
        dao->QueryUserInfo();
        dao->UpdateUserLevelInfo(2);
    }
    int said = 0, openErrors = 0;
    for (const std::string& l : log) {
        said += l.find("is a directory or device, not a file: progress cannot be kept") != std::string::npos;
        openErrors += l.find("open db error") != std::string::npos;
    }
    EXPECT_EQ(said, 1) << ::testing::PrintToString(log);
    EXPECT_LE(openErrors, 1) << ::testing::PrintToString(log);
    EXPECT_LE(log.size(), 4u) << ::testing::PrintToString(log);
    EXPECT_TRUE(std::filesystem::is_directory(UserPath())) << "what stands there is left alone";
}

TEST_F(SaveRecovery, UnopenablePathIsLogged) {
    DatabaseDao dao;
    dao.setDatabaseName(dir.file("no-such-dir/x.db"));
    // The return value is 1 here as well, although SQLite's own code is 14, for a file it cannot
    // open. The exact code is found only in the log.
    EXPECT_EQ(dao.ExecSql("SELECT 1"), 1);
    EXPECT_TRUE(Logged("open db error:14,reason:"));
}

}  // namespace
