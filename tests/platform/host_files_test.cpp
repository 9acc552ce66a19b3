/*
 * Checks the file operations of SystemHostFiles on a temporary folder, then the failures that
 * FakeHostFiles can be told to produce. Both tests read the disk after a refused call, since a
 * false result must also mean that the files are untouched.
 */
#include "platform/HostFiles.h"
#include "platform/fake/FakeHostFiles.h"
#include "tests/support/TempArchive.h"

#include <gtest/gtest.h>

namespace {

TEST(HostFiles, RenameNeverReplacesAndAFolderIsNoFile)
{
    TempArchive dir;
    dir.writeFile(QStringLiteral("a"), "A");
    dir.writeFile(QStringLiteral("b"), "B");
    dir.makeFolder(QStringLiteral("folder"));
    SystemHostFiles files;
    EXPECT_TRUE(files.isFile(dir.path(QStringLiteral("a"))));
    EXPECT_FALSE(files.isFile(dir.path(QStringLiteral("folder"))));
    EXPECT_FALSE(files.isFile(dir.path(QStringLiteral("none"))));

    // A plain POSIX rename() would replace b here, so the refusal has to come from
    // SystemHostFiles.
    EXPECT_FALSE(files.rename(dir.path(QStringLiteral("a")), dir.path(QStringLiteral("b"))));
    EXPECT_FALSE(files.rename(dir.path(QStringLiteral("a")), dir.path(QStringLiteral("folder"))));
    EXPECT_EQ(dir.file(QStringLiteral("b")), "B");
    EXPECT_TRUE(files.rename(dir.path(QStringLiteral("a")), dir.path(QStringLiteral("c"))));
    EXPECT_EQ(dir.file(QStringLiteral("c")), "A");
    EXPECT_FALSE(dir.exists(QStringLiteral("a")));

    EXPECT_TRUE(files.remove(dir.path(QStringLiteral("c"))));
    // The file went with the first call, and removing a missing file counts as a failure.
    EXPECT_FALSE(files.remove(dir.path(QStringLiteral("c"))));
}

TEST(HostFiles, TheFakeFailsTheRenamesAndRemovalsItIsToldTo)
{
    TempArchive dir;
    dir.writeFile(QStringLiteral("a"), "A");
    FakeHostFiles files;
    files.failRenameFrom = {dir.path(QStringLiteral("a"))};
    files.failRemove = {dir.path(QStringLiteral("a"))};
    EXPECT_FALSE(files.rename(dir.path(QStringLiteral("a")), dir.path(QStringLiteral("b"))));
    EXPECT_FALSE(files.remove(dir.path(QStringLiteral("a"))));
    EXPECT_EQ(dir.file(QStringLiteral("a")), "A");
    // The attempt is recorded although it failed.
    EXPECT_EQ(files.renames.size(), 1);
    // With the path cleared, the same rename goes through to the real file.
    files.failRenameFrom.clear();
    EXPECT_TRUE(files.rename(dir.path(QStringLiteral("a")), dir.path(QStringLiteral("b"))));
    EXPECT_EQ(dir.file(QStringLiteral("b")), "A");
}

} // namespace
