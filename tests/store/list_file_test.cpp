/*
 * Checks how an archive's list files are split into lines on reading and laid out in bytes on
 * writing, and what is refused. Each test plants files in its own TempArchive, goes through the
 * archive's read or write calls, then compares lines, raw bytes or the FileError message. Because
 * the planted and checked bytes bypass the code under test, reading and writing are proved
 * separately; one round trip then joins them. The later tests turn to writes that must fail and
 * leave what stood there before.
 */
#include "store/FileError.h"
#include "store/ListFile.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Relative to the archive's root, as the TempArchive helpers take it; the archive's own calls are
// given the full name from archive.path().
const QString kFile = QStringLiteral("data/cdfile_1.dat");

// The bytes as they lie on disk and the lines they must give; the name becomes the test's suffix,
// so it must be unique and hold no spaces.
struct ReadCase {
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

class ListFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ListFileRead, SplitsLinesAsStored)
{
    TempArchive archive;
    archive.writeFile(kFile, GetParam().bytes);
    EXPECT_EQ(archive.archive().readLines(archive.path(kFile)), GetParam().lines);
}

// A line ends at CR LF, a lone LF or a lone CR, and an end with nothing before it still counts as
// an empty line: "\r\r\n" is CR then CR LF, so two empty lines. Text after the last end is a line
// too, but a final end opens no further one. The NUL cases need literalBytes, since a plain
// literal would stop at the NUL before reaching the file. Encoding is chosen line by line: a lone
// C3 is not valid UTF-8 and is read as one Windows-1252 letter, while C3 A9 on the next line still
// decodes as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListFileRead,
    ::testing::Values(ReadCase{"Empty", QByteArray(), {}}, ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      ReadCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
                      ReadCase{"MixedLineEnds", "a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
                      ReadCase{"BlankLineIsASong", "a\r\n\r\nb\r\n", {"a", "", "b"}},
                      ReadCase{"OnlyALineEnd", "\r\n", {""}}, ReadCase{"LoneCrThenCrLf", "\r\r\n", {"", ""}},
                      ReadCase{"LfCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}},
                      ReadCase{"NulEndsTheText", literalBytes("a\r\nb\0c\r\nd\r\n"), {"a", "b"}},
                      ReadCase{"NulFirst", literalBytes("\0a\r\n"), {}},
                      ReadCase{"SpacesKept", " C:\\Musica\\a b.mp3 \r\n", {" C:\\Musica\\a b.mp3 "}},
                      ReadCase{"Utf8", "Caff\xc3\xa8\\brano.mp3\r\n", {QString::fromUtf8("Caff\xc3\xa8\\brano.mp3")}},
                      ReadCase{"Windows1252",
                               "Caff\xe8\\\x93titolo\x94.mp3\r\n",
                               {QString::fromUtf8("Caff\xc3\xa8\\\xe2\x80\x9ctitolo\xe2\x80\x9d.mp3")}},
                      ReadCase{"InvalidUtf8DecodedPerLine",
                               "\xc3\r\n\xc3\xa9\r\n",
                               {QString::fromUtf8("\xc3\x83"), QString::fromUtf8("\xc3\xa9")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ListFile, ReadingAMissingFileFailsNamingIt)
{
    TempArchive archive;
    const QString path = archive.path(kFile);
    try {
        archive.archive().readLines(path);
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + path);
    }
}

TEST(ListFile, ReadingAFolderFails)
{
    TempArchive archive;
    archive.makeFolder(kFile);
    EXPECT_THROW(archive.archive().readBytes(archive.path(kFile)), FileError);
}

// Reports with ADD_FAILURE, which does not end the test, so a caller can check several paths in a
// row. An exception of another type is not caught and fails the test.
void expectCannotOpen(const TempArchive &archive, const QString &path)
{
    try {
        archive.archive().readBytes(path);
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + path);
    }
}

// A FIFO in place of a list file would hang the load for ever.
TEST(ListFile, AFifoIsRefusedWithoutWaitingForAWriter)
{
    TempArchive archive;
    archive.makeFolder(QStringLiteral("data"));
    const QString path = archive.path(kFile);
    ASSERT_TRUE(makeFifo(path));
    // The watch has to be in place before the read starts: opening a FIFO for reading normally
    // blocks until a writer comes, and the test itself would hang.
    FifoWatch watch(path);
    expectCannotOpen(archive, path);
    EXPECT_FALSE(watch.rescued()) << "the read waited for a writer";
}

// A device never ends (/dev/zero would fill the memory) or is no file of the
// archive at all: a link to one is refused, like the device itself.
TEST(ListFile, ADeviceIsRefused)
{
    TempArchive archive;
    archive.makeFolder(QStringLiteral("data"));
    const QString path = archive.path(kFile);
    // The null device gives end of file at once, so a read that accepted it would look like an
    // empty list and fail here with "no error".
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path));
    expectCannotOpen(archive, path);
    expectCannotOpen(archive, QStringLiteral("/dev/null"));
}

TEST(ListFile, ALinkToAListFileIsReadThrough)
{
    TempArchive archive;
    archive.writeFile(QStringLiteral("elsewhere.dat"), "a\r\nb\r\n");
    archive.makeFolder(QStringLiteral("data"));
    ASSERT_TRUE(QFile::link(archive.path(QStringLiteral("elsewhere.dat")), archive.path(kFile)));
    EXPECT_EQ(archive.archive().readLines(archive.path(kFile)), QStringList({"a", "b"}));
}

// The 100000 lines come to 2388890 bytes, so a read that stops after a first block is noticed.
TEST(ListFile, ReadsALargeFileWhole)
{
    TempArchive archive;
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += "Musica\\brano " + QByteArray::number(i) + ".mp3\r\n";
    archive.writeFile(kFile, bytes);
    EXPECT_EQ(archive.archive().readBytes(archive.path(kFile)), bytes);

    // Into a buffer of huge pages (a playlist's bytes), with what it held before dropped.
    RawBuffer<char> into;
    into.append("old", 3);
    archive.archive().readBytes(archive.path(kFile), into);
    EXPECT_EQ(QByteArrayView(into.data(), qsizetype(into.size())), bytes);
    archive.writeFile(kFile, "");
    // An empty file brings no bytes to overwrite the old ones, so the buffer must be emptied even
    // when nothing is read.
    archive.archive().readBytes(archive.path(kFile), into);
    EXPECT_TRUE(into.empty());
}

TEST(ListFile, WritesCrLfAfterEveryLineInUtf8)
{
    TempArchive archive;
    archive.makeFolder(QStringLiteral("data"));
    archive.writeList(archive.path(kFile), {"Musica\\a.mp3", "", QString::fromUtf8("Caff\xc3\xa8.mp3")});
    EXPECT_EQ(archive.file(kFile), QByteArray("Musica\\a.mp3\r\n\r\nCaff\xc3\xa8.mp3\r\n"));
}

TEST(ListFile, EmptyListIsAZeroByteFile)
{
    TempArchive archive;
    archive.writeFile(kFile, "old\r\nlines\r\n");
    archive.writeList(archive.path(kFile), {});
    // Existence is checked apart from the size, because QFileInfo also gives 0 for a file that is
    // not there. A list of one empty line would be 2 bytes, not 0.
    EXPECT_TRUE(archive.exists(kFile));
    EXPECT_EQ(QFileInfo(archive.path(kFile)).size(), 0);
}

// 17 bytes give way to 3; writing over the start without cutting the rest would leave a tail of
// old lines.
TEST(ListFile, WriteReplacesALongerFileWhole)
{
    TempArchive archive;
    archive.writeFile(kFile, "one\r\ntwo\r\nthree\r\n");
    archive.writeList(archive.path(kFile), {"x"});
    EXPECT_EQ(archive.file(kFile), QByteArray("x\r\n"));
}

TEST(ListFile, WrittenLinesReadBack)
{
    TempArchive archive;
    archive.makeFolder(QStringLiteral("data"));
    const QStringList lines{"C:\\a.mp3", "", "Musica\\b c.ogg", QString::fromUtf8("\xc3\xa0\xe2\x82\xac")};
    archive.writeList(archive.path(kFile), lines);
    EXPECT_EQ(archive.archive().readLines(archive.path(kFile)), lines);
}

TEST(ListFile, WriteIntoAMissingFolderFailsNamingTheFile)
{
    TempArchive archive;
    // A regular file named data stands where the folder should be, so the write fails even for a
    // writer that makes missing folders.
    archive.writeFile(QStringLiteral("data"), "x");
    const QString path = archive.path(QStringLiteral("data/cdfile_1.dat"));
    try {
        archive.writeList(path, {"a"});
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + path);
    }
}

TEST(ListFile, WriteOverAFolderFailsAndLeavesIt)
{
    TempArchive archive;
    archive.makeFolder(kFile);
    EXPECT_THROW(archive.writeList(archive.path(kFile), {"a"}), FileError);
    EXPECT_TRUE(QFileInfo(archive.path(kFile)).isDir());
}

TEST(ListFile, AFileWrittenInPiecesHoldsThemInOrder)
{
    TempArchive archive;
    archive.makeFolder(QStringLiteral("data"));
    const QByteArray old = "uno\r\ndue\r\n";
    ArchiveChange change(archive.archive());
    // Pieces are joined with nothing between them, so the caller supplies the line ends: 5 bytes
    // of old, an empty piece, then 3 and 2 make 10. The first piece is a view into old, which is
    // declared before the change and so outlives it.
    change.put(archive.path(kFile), {QByteArrayView(old).first(5), {}, "tre", "\r\n"});
    change.commit();
    EXPECT_EQ(archive.file(kFile), QByteArray("uno\r\ntre\r\n"));
}

// A write replaces the file its path names, a link followed; a device or a
// FIFO there is no list file and stays as it is.
TEST(ListFile, WriteReplacesNothingButARegularFile)
{
    TempArchive archive;
    archive.makeFolder(QStringLiteral("data"));
    const QString device = archive.path(QStringLiteral("null"));
    // A node inside the temporary folder, so a write that wrongly replaced the link's target would
    // not hit the system's own null device. Making one usually needs privileges; without them the
    // whole test is skipped, FIFO cases included.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    const QString fifo = archive.path(QStringLiteral("fifo"));
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(QFile::link(device, archive.path(QStringLiteral("data/cdfile_1.dat"))));
    ASSERT_TRUE(QFile::link(fifo, archive.path(QStringLiteral("data/cdfile_2.dat"))));
    ASSERT_TRUE(makeFifo(archive.path(QStringLiteral("data/cdfile_3.dat"))));
    for (const char *name : {"data/cdfile_1.dat", "data/cdfile_2.dat", "data/cdfile_3.dat"}) {
        const QString path = archive.path(QString::fromLatin1(name));
        try {
            archive.writeList(path, {"a"});
            ADD_FAILURE() << name << ": no error";
        } catch (const FileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + path);
        }
    }
    // The error alone does not prove the targets survived: a file renamed over them would show
    // here as a regular one. The last check uses lstat to look at the name itself.
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(archive.path(QStringLiteral("data/cdfile_3.dat"))).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(ListFile, FailedWriteLeavesTheOldFileIntact)
{
    TempArchive archive;
    archive.writeFile(kFile, "old\r\n");
    // Each line takes 16 characters and a CR LF, so the list needs 1800 bytes against a limit of
    // 64 and the write breaks off partway.
    const QStringList lines(100, QStringLiteral("Musica\\brano.mp3"));
    {
        FileSizeLimit limit(64);
        EXPECT_THROW(archive.writeList(archive.path(kFile), lines), FileError);
    }
    EXPECT_EQ(archive.file(kFile), QByteArray("old\r\n"));
    // No partly written file may stay beside the old one under another visible name.
    EXPECT_EQ(QDir(archive.path(QStringLiteral("data"))).entryList(QDir::Files), QStringList{"cdfile_1.dat"});
}

} // namespace
