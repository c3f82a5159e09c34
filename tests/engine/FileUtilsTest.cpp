/*
 * Checks how names are resolved to files, how whole files are read and how the writable folder is
 * kept, with real files in temporary directories. The fixture starts each test on a reset
 * singleton and collects log lines in log_, so search paths set by one test do not reach the next.
 * A test first writes its files, then sets the paths, then asks by relative name.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::FileUtils;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::resetInstance();
        eng::SetLogQuiet(true);
        eng::SetLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it is taken out before the fixture and its
        // log_ are destroyed.
        eng::SetLogSink(nullptr);
        eng::SetLogQuiet(false);
        FileUtils::resetInstance();
    }
    FileUtils* fu() { return FileUtils::getInstance(); }
    std::vector<std::string> log_;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    testsupport::TempDir patch, base;
    ASSERT_TRUE(FileUtils::createDirectories(base.path() + "images"));
    testsupport::WriteFile(base.file("images/a.png"), "base");
    testsupport::WriteFile(base.file("b.txt"), "base-b");
    testsupport::WriteFile(patch.file("b.txt"), "patch-b");
    // The patch folder goes in first and without its last separator. Both folders hold b.txt, so
    // the patch copy wins, while images/a.png is found by falling through to the second folder.
    fu()->setSearchPaths({patch.path().substr(0, patch.path().size() - 1), base.path()});
    EXPECT_EQ(fu()->getSearchPaths()[0], patch.path()) << "a separator is added";
    EXPECT_EQ(fu()->fullPathForFilename("images/a.png"), base.file("images/a.png"));
    EXPECT_EQ(fu()->getStringFromFile("b.txt"), "patch-b");
    EXPECT_EQ(fu()->fullPathForFilename("missing.png"), "");
    EXPECT_EQ(fu()->fullPathForFilename(base.file("b.txt")), base.file("b.txt")) << "absolute names as they are";
    EXPECT_TRUE(fu()->isFileExist("images/a.png"));
    EXPECT_FALSE(fu()->isFileExist("images")) << "a directory is not a file";
    EXPECT_TRUE(fu()->isDirectoryExist("images"));
}

TEST_F(FileUtilsTest, WholeFileReadsAreBinarySafeAndMissingFilesAreLogged) {
    testsupport::TempDir dir;
    // The length is given because the literal holds a zero byte, which would otherwise end the
    // string after "a".
    const std::string bytes("a\0b\r\n\xff", 6);
    testsupport::WriteFile(dir.file("bin"), bytes);
    fu()->addSearchPath(dir.path());
    std::string out = "stale";
    ASSERT_TRUE(fu()->getFileData("bin", out));
    EXPECT_EQ(out, bytes);
    // Old content in the buffer shows that a failed read empties it.
    out = "stale";
    EXPECT_FALSE(fu()->getFileData("nope.plist", out));
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("nope.plist"), std::string::npos) << log_[0];
}

TEST_F(FileUtilsTest, WritablePathAlwaysEndsInASeparator) {
    testsupport::TempDir dir;
    const std::string noSlash = dir.path().substr(0, dir.path().size() - 1);
    fu()->setWritablePath(noSlash);
    EXPECT_EQ(fu()->getWritablePath(), dir.path());
    fu()->setWritablePath(dir.path());
    EXPECT_EQ(fu()->getWritablePath(), dir.path());
    EXPECT_TRUE(FileUtils::isDirectoryWritable(dir.path()));
    EXPECT_FALSE(FileUtils::isDirectoryWritable(dir.path() + "absent"));
    EXPECT_TRUE(FileUtils::createDirectories(dir.path() + "x/y/z"));
    EXPECT_TRUE(FileUtils::isDirectoryWritable(dir.path() + "x/y/z"));
}

}  // namespace
