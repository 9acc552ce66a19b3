// The songs' tags through verlindo-cli: read at the import, shown by "tags",
// read again by "read-tags", moved with their collection by a delete.

#include "tests/support/TaggedFiles.h"
#include "tests/support/TempArchive.h"
#include "tests/tools/CliRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

class TagsCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.flac\r\n");
        arch.makeFolder(QStringLiteral("data"));
        // The folders are below the home folder, C: to the programs.
        songs = QDir::home().filePath(QStringLiteral(".verlindo-tags-test-") + QFileInfo(arch.root()).fileName());
        ASSERT_TRUE(writeMp3Id3v24Utf8(songs + QStringLiteral("/uno/a.mp3"),
                                       {QStringLiteral("Vasco"), QStringLiteral("Albachiara"), QStringLiteral("Live"),
                                        QStringLiteral("Rock"), 1979, 3},
                                       2));
        ASSERT_TRUE(writeEmpty(songs + QStringLiteral("/uno/vuoto.mp3")));
        ASSERT_TRUE(writeFlac(songs + QStringLiteral("/due/b.flac"),
                              {QStringLiteral("Mina"), QStringLiteral("Perché"), {}, {}, 0, 0}, 4));
    }
    void TearDown() override { QDir(songs).removeRecursively(); }

    // COMMAND ARCHIVE_DIR ARGUMENTS...
    CliRun run(QStringList args)
    {
        args.insert(1, arch.root());
        return cli(args);
    }
    CliRun importFolder(const QString &folder, const QString &title, const QStringList &flags = {})
    {
        return cli(QStringList{"import", "folder", arch.root(), songs + folder, title} + flags);
    }

    TempArchive arch;
    QString songs;
};

TEST_F(TagsCli, ReadAtTheImportShownAndMovedByADelete)
{
    ASSERT_EQ(importFolder("/uno", "Uno").exitCode, 0);
    ASSERT_EQ(importFolder("/due", "Due").exitCode, 0);
    const QString home = QStringLiteral("C:\\") + QDir::home().relativeFilePath(songs).replace(u'/', u'\\');
    EXPECT_EQ(
        run({"tags", "Playlist", "1"}).out,
        (home + "\\uno\\a.mp3\tVasco\tAlbachiara\tLive\t1979\tRock\t3\t2\n" + home + "\\uno\\vuoto.mp3\t\t\t\t\t\t\t\n")
            .toUtf8());
    EXPECT_EQ(run({"tags", "Playlist", "2"}).out, (home + "\\due\\b.flac\tMina\tPerché\t\t\t\t\t4\n").toUtf8());

    // The tag search finds a song by its artist, the plain one does not.
    EXPECT_EQ(run({"search", "mina"}).out, "Nessun risultato trovato.\n");
    EXPECT_EQ(run({"search", "--tags", "mina"}).out,
              ("Playlist\tDue\t" + home + "\\due\\b.flac\nTrovate 1 canzoni su 3\n").toUtf8());

    // The charts of the tags, in the form of stats.
    EXPECT_EQ(run({"stats", "--tags"}).out,
              "chart\tPercentuale titoli per genere.\nslice\tRock [100.00% - 1]\t100.000000\n"
              "chart\tPercentuale titoli per artista (i 20 con più titoli).\n"
              "slice\tVasco [50.00% - 1]\t50.000000\nslice\tMina [50.00% - 1]\t50.000000\n"
              "chart\tPercentuale titoli per decennio.\n"
              "slice\t1970-1979 [100.00% - 1]\t100.000000\ndurata\t0 minuti e 6 secondi\n");

    // The delete renumbers: playlist 2's tags are now playlist 1's.
    ASSERT_EQ(run({"delete", "Playlist", "1"}).exitCode, 0);
    EXPECT_EQ(run({"tags", "Playlist", "1"}).out, (home + "\\due\\b.flac\tMina\tPerché\t\t\t\t\t4\n").toUtf8());
    EXPECT_FALSE(arch.exists(QStringLiteral("tags/plfile_2.tags")));
    EXPECT_EQ(run({"tags", "Playlist", "2"}).exitCode, 1);
}

TEST_F(TagsCli, WithoutTagsAListChangedByHandAndReadingAgain)
{
    ASSERT_EQ(importFolder("/uno", "Uno", {"--no-tags"}).exitCode, 0);
    EXPECT_FALSE(arch.exists(QStringLiteral("tags/plfile_1.tags")));
    EXPECT_THAT(run({"tags", "Playlist", "1"}).out.toStdString(), HasSubstr("a.mp3\t\t\t\t\t\t\t\n"));

    const CliRun read = run({"read-tags", "Playlist", "1"});
    EXPECT_EQ(read.exitCode, 0) << read.err.constData();
    EXPECT_EQ(read.out, "1 canzoni con tag su 2\n");
    EXPECT_THAT(run({"tags", "Playlist", "1"}).out.toStdString(), HasSubstr("a.mp3\tVasco\tAlbachiara"));

    // A list file changed by hand: its tags no longer fit, and are not shown.
    arch.writeData(QStringLiteral("plfile_1.dat"), arch.data(QStringLiteral("plfile_1.dat")) + "C:\\x.mp3\r\n");
    EXPECT_THAT(run({"tags", "Playlist", "1"}).out.toStdString(), HasSubstr("a.mp3\t\t\t\t\t\t\t\n"));

    EXPECT_EQ(run({"read-tags", "Playlist", "9"}).exitCode, 1);
    EXPECT_EQ(run({"read-tags", "Playlist", "1", "--drive", "d"}).exitCode, 2); // a drive is for a CD
}

TEST_F(TagsCli, PlaylistSingleSongAndAutoScanFolderGetTheirTags)
{
    const QString home = QStringLiteral("C:\\") + QDir::home().relativeFilePath(songs).replace(u'/', u'\\');
    // A playlist: the songs it names on this machine get their tags.
    QFile playlist(songs + QStringLiteral("/lista.m3u"));
    ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
    playlist.write(("#EXTM3U\r\n" + home + "\\uno\\a.mp3\r\nrelativa.mp3\r\n").toUtf8());
    playlist.close();
    ASSERT_EQ(cli({"import", "playlist", arch.root(), playlist.fileName(), "Lista"}).exitCode, 0);
    // Its "#EXTM3U" header stays in the list, but is no song: it has no tags to show.
    EXPECT_EQ(run({"tags", "Playlist", "1"}).out,
              (home + "\\uno\\a.mp3\tVasco\tAlbachiara\tLive\t1979\tRock\t3\t2\nrelativa.mp3\t\t\t\t\t\t\t\n")
                  .toUtf8());

    // A single song, read as it is added.
    ASSERT_TRUE(writeMp3Id3v1(songs + QStringLiteral("/tre/c.mp3"),
                              {QStringLiteral("Mina"), QStringLiteral("Se telefonando"), {}, {}, 1966, 0}, 3));
    const CliRun added = run({"add", home + "\\tre\\c.mp3", "C"});
    ASSERT_EQ(added.exitCode, 0) << added.err.constData();
    EXPECT_EQ(run({"tags", "single"}).out, (home + "\\tre\\c.mp3\tMina\tSe telefonando\t\t1966\t\t\t3\n").toUtf8());

    // The auto-scan folder: read at the first scan, then only when a file changed.
    ASSERT_EQ(importFolder("/uno", "Scaricati", {"--auto"}).exitCode, 0);
    EXPECT_THAT(run({"search", "--tags", "albachiara"}).out.toStdString(), HasSubstr("Trovate 2 canzoni"));
    const QString a = songs + QStringLiteral("/uno/a.mp3");
    const QByteArray auto1 = run({"tags", "auto"}).out;
    EXPECT_THAT(auto1.toStdString(), HasSubstr("a.mp3\tVasco\tAlbachiara"));

    // Other tags of the same size, the file's time put back: not read again.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &before), 0);
    ASSERT_TRUE(writeMp3Id3v24Utf8(a,
                                   {QStringLiteral("Bosco"), QStringLiteral("Albachiara"), QStringLiteral("Live"),
                                    QStringLiteral("Rock"), 1979, 3},
                                   2));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0), 0);
    EXPECT_EQ(run({"tags", "auto"}).out, auto1);

    // The same file touched: read again.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 10, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), later, 0), 0);
    EXPECT_THAT(run({"tags", "auto"}).out.toStdString(), HasSubstr("a.mp3\tBosco\tAlbachiara"));
    EXPECT_THAT(run({"search", "--tags", "bosco"}).out.toStdString(), HasSubstr("Trovate 1 canzoni"));
}

// verlindo-cli without its tag reader beside it: every command that would
// read tags says so, the one that only reads tags fails, and no stored tag
// is touched; an import goes on without tags.
TEST_F(TagsCli, WithoutTheReaderNothingIsWipedAndItIsSaid)
{
    ASSERT_EQ(importFolder("/uno", "Uno").exitCode, 0);
    const QByteArray stored = arch.file(QStringLiteral("tags/plfile_1.tags"));
    ASSERT_THAT(stored.toStdString(), HasSubstr("Vasco"));
    QTemporaryDir alone;
    const QString lonelyCli = alone.filePath(QStringLiteral("verlindo-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VERLINDO_CLI_PATH), lonelyCli));

    const CliRun read = cli({"read-tags", arch.root(), "Playlist", "1"}, lonelyCli);
    EXPECT_NE(read.exitCode, 0);
    EXPECT_THAT(read.err.toStdString(), HasSubstr("Tag non letti: il lettore di tag"));
    EXPECT_EQ(arch.file(QStringLiteral("tags/plfile_1.tags")), stored);

    const CliRun imported = cli({"import", "folder", arch.root(), songs + "/due", "Due"}, lonelyCli);
    EXPECT_EQ(imported.exitCode, 0) << imported.err.constData();
    EXPECT_THAT(imported.err.toStdString(), HasSubstr("le canzoni sono importate senza tag"));

    // The auto-scan folder: its new files are not marked as read, and are
    // read once the reader is back.
    ASSERT_EQ(importFolder("/due", "Scaricati", {"--auto"}).exitCode, 0);
    ASSERT_EQ(cli({"search", arch.root(), "x"}, lonelyCli).exitCode, 0); // the first scan
    const CliRun blind = cli({"tags", arch.root(), "auto"}, lonelyCli);
    EXPECT_THAT(blind.err.toStdString(), HasSubstr("lettore di tag"));
    EXPECT_EQ(blind.out, (QStringLiteral("C:\\") + QDir::home().relativeFilePath(songs).replace(u'/', u'\\')
                          + "\\due\\b.flac\t\t\t\t\t\t\t\n").toUtf8());
    EXPECT_THAT(run({"tags", "auto"}).out.toStdString(), HasSubstr("b.flac\tMina\tPerché"));
}

// The auto-scan folder on a disk that is not there: its songs and their
// tags are kept, and the commands say the folder cannot be reached.
TEST_F(TagsCli, AnAutoScanFolderAwayKeepsItsSongsAndTags)
{
    ASSERT_EQ(importFolder("/uno", "Scaricati", {"--auto"}).exitCode, 0);
    ASSERT_EQ(run({"search", "x"}).exitCode, 0); // the first scan
    ASSERT_THAT(run({"tags", "auto"}).out.toStdString(), HasSubstr("a.mp3\tVasco\tAlbachiara"));
    const QByteArray list = arch.data(QStringLiteral("autfold.dat"));
    ASSERT_TRUE(QDir().rename(songs + QStringLiteral("/uno"), songs + QStringLiteral("/via")));

    const CliRun search = run({"search", "--tags", "albachiara"});
    EXPECT_THAT(search.out.toStdString(), HasSubstr("Trovate 1 canzoni"));
    EXPECT_THAT(search.err.toStdString(), HasSubstr("non è raggiungibile"));
    EXPECT_THAT(run({"tags", "auto"}).out.toStdString(), HasSubstr("a.mp3\tVasco\tAlbachiara"));
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), list);

    // Back again: scanned as before, nothing read again.
    ASSERT_TRUE(QDir().rename(songs + QStringLiteral("/via"), songs + QStringLiteral("/uno")));
    const CliRun back = run({"search", "--tags", "albachiara"});
    EXPECT_THAT(back.out.toStdString(), HasSubstr("Trovate 1 canzoni"));
    EXPECT_TRUE(back.err.isEmpty()) << back.err.constData();
}

} // namespace
