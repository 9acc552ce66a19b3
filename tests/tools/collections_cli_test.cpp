/*
 * Tests the list, delete and retitle commands on an archive holding each kind of collection. The
 * fixture builds that archive afresh for each test, and run() puts its folder into the command
 * line. The listing is also compared with the cells and totals of the collections window, opened
 * on the same archive with fake services, so that the two cannot drift apart. The other tests read
 * the config and list files back to see what a command changed or left alone.
 */
#include "platform/PathMapping.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeHostFiles.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/TempArchive.h"
#include "ui/frmListaplaylistUnit.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableView>

#include "tests/tools/CliRun.h"

#include <gtest/gtest.h>

namespace {

class CollectionsCli : public ::testing::Test {
protected:
    // Two playlists, two CDs (the second excluded), single songs and an
    // auto-scan folder of two songs, with a title in Windows-1252.
    void SetUp() override
    {
        // The files are empty, yet the folder counts as two songs: the names alone, matched with
        // est1=*.mp3, are enough.
        arch.writeFile(QStringLiteral("scan/uno.mp3"), "");
        arch.writeFile(QStringLiteral("scan/due.mp3"), "");
        // The folder path is stored in Windows form, on Z: with backslashes. The \xE0 is "à" in
        // Windows-1252, which the listing must print as UTF-8.
        arch.writeConfig(
            "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Citt\xE0\r\n"
            "[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n[TITOLO-FILE]\r\nIsList=1\r\n[ESCLUDI-CD]\r\ncd2=Jazz\r\n"
            "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nFoldtitle=Scaricati\r\nAutofolderpath=Z:"
            + QFile::encodeName(arch.path(QStringLiteral("scan"))).replace('/', '\\') + "\r\n");
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\a.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_2.dat"), "C:\\b.mp3\r\nC:\\c.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_1.dat"), "d.mp3\r\ne.mp3\r\nf.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "g.mp3\r\n");
        arch.writeData(QStringLiteral("filelist.dat"), "C:\\h.mp3\r\n");
        arch.writeData(QStringLiteral("filetitle.dat"), "Singola\r\n");
    }

    CliRun run(QStringList arguments)
    {
        // The archive folder goes right after the command word, so {"delete", "CD", "1"} becomes
        // delete, folder, CD, 1. The list must hold at least the command, or position 1 would be
        // out of range.
        arguments.insert(1, arch.root());
        return cli(arguments);
    }

    TempArchive arch;
};

// Jazz is excluded and left out of lcd, which is Rock's 3. With 1 + 2 playlist songs, 1 single
// song and 2 from the folder, ltot is 3 + 3 + 1 + 2 = 9. Single songs have no row and show only in
// lfl and ltot.
const QByteArray kListing = "row\t1\tPlaylist\tEstate\t1\tSi\n"
                            "row\t2\tPlaylist\tCitt\xC3\xA0\t2\tSi\n"
                            "row\t1\tCD\tRock\t3\tSi\n"
                            "row\t2\tCD\tJazz\t1\tNo\n"
                            "row\t#\t[cartella]\tScaricati\t2\t#\n"
                            "lcd\t3\nlpl\t3\nlfl\t1\nlaut\t2\nltot\t9\n";

TEST_F(CollectionsCli, ListPrintsTheRowsAndTotalsOfTheCollectionsWindow)
{
    // With no folder list there beforehand, the two lines counted below can only come from the
    // command's own scan.
    QFile::remove(arch.paths().autoFolderList());
    const CliRun listed = run({QStringLiteral("list")});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, kListing);
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")).count("\r\n"), 2); // rescanned as a reload does

    // The window on the same archive shows the same cells and totals.
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    FakeDriveTable drives;
    const PathMapping mapping(drives);
    TfrmListaplaylist window(Services{dialogs, shell, fs, drives, mapping, arch.archive()},
                             CollectionsContext{{}, [] { return true; }, [](bool) {}, [] { return QChar(); }});
    // The window's contents are put into the command's own format, so that one constant serves for
    // both.
    QByteArray shown;
    const auto *model = window.lista->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells{QStringLiteral("row")};
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        shown += cells.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    // The first pair is spelled out to fix the element type of the braced list; the others convert
    // to it, so all the labels must have the same pointer type.
    for (const auto &[name, label] : {std::pair{"lcd", window.lcd},
                                      {"lpl", window.lpl},
                                      {"lfl", window.lfl},
                                      {"laut", window.laut},
                                      {"ltot", window.ltot}})
        shown += QByteArray(name) + '\t' + label->text().toUtf8() + '\n';
    EXPECT_EQ(shown, kListing);
}

TEST_F(CollectionsCli, ListWithTheAutoScanOffShowsASlashForTheFolder)
{
    // The new config names only cd1. The playlist files are still on disk but have no title, so
    // they do not count, while the single song does: 3 + 0 + 1 = 4, with the slash adding nothing.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Rock\r\n");
    const CliRun listed = run({QStringLiteral("list")});
    EXPECT_EQ(listed.out, "row\t1\tCD\tRock\t3\tSi\nlcd\t3\nlpl\t0\nlfl\t1\nlaut\t/\nltot\t4\n");
}

TEST_F(CollectionsCli, ListStopsAtAListFileThatCannotBeOpened)
{
    // cd2 is excluded from the totals, but its row shows a song count, so its list file has to be
    // opened all the same.
    QFile::remove(arch.paths().cdFile(2));
    const CliRun listed = run({QStringLiteral("list")});
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_EQ(listed.err, "Cannot open file " + QFile::encodeName(arch.paths().cdFile(2)) + "\n");
}

TEST_F(CollectionsCli, DeleteRenumbersAndPrintsTheMessage)
{
    const CliRun deleted = run({QStringLiteral("delete"), QStringLiteral("CD"), QStringLiteral("1")});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err.toStdString();
    EXPECT_EQ(deleted.out, "CD eliminato.\n");
    // Jazz moves from 2 to 1 in three places that must stay in step: its title, its exclusion and
    // its list file. The file numbered 2 must then be gone.
    EXPECT_TRUE(arch.config().contains("[TITOLI-CD]\r\ncd1=Jazz\r\n\r\n")) << arch.config().constData();
    EXPECT_TRUE(arch.config().contains("[ESCLUDI-CD]\r\ncd1=Jazz\r\n\r\n"));
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_1.dat")), "g.mp3\r\n");
    EXPECT_FALSE(arch.exists(QStringLiteral("data/cdfile_2.dat")));

    const CliRun folder = run({QStringLiteral("delete"), QStringLiteral("[cartella]"), QStringLiteral("#")});
    EXPECT_EQ(folder.out, "Cartella eliminata.\n");
    EXPECT_FALSE(arch.config().contains("AUTO-FOLDER"));
    EXPECT_FALSE(arch.exists(QStringLiteral("data/autfold.dat")));
    // The arguments are well formed but the folder is no longer there, hence 1 and not the 2 of a
    // usage error.
    const CliRun again = run({QStringLiteral("delete"), QStringLiteral("[cartella]"), QStringLiteral("#")});
    EXPECT_EQ(again.exitCode, 1);
}

TEST_F(CollectionsCli, RetitleWritesTheTitleAndTheStatisticsAnswer)
{
    const CliRun excluded = run({QStringLiteral("retitle"), QStringLiteral("Playlist"), QStringLiteral("2"),
                                 QStringLiteral("Città di notte"), QStringLiteral("--exclude")});
    EXPECT_EQ(excluded.exitCode, 0) << excluded.err.toStdString();
    EXPECT_EQ(excluded.out, "Titolo modificato.\n");
    // The new title is stored in UTF-8, C3 A0 for "à", though the old one was a single
    // Windows-1252 byte.
    EXPECT_TRUE(arch.config().contains("pl2=Citt\xC3\xA0 di notte\r\n"));
    // The fixture has no [ESCLUDI-PLAYLIST] section, so the command has to add it, at the end of
    // the file.
    EXPECT_TRUE(arch.config().endsWith("[ESCLUDI-PLAYLIST]\r\npl2=Citt\xC3\xA0 di notte\r\n\r\n"));

    // The title stays the same, so only the statistics answer changes: the exclusion goes and its
    // section is left empty.
    run({QStringLiteral("retitle"), QStringLiteral("CD"), QStringLiteral("2"), QStringLiteral("Jazz"),
         QStringLiteral("--include")});
    EXPECT_TRUE(arch.config().contains("[ESCLUDI-CD]\r\n\r\n"));

    // The folder takes neither --include nor --exclude; one of them is required for a CD or a
    // playlist.
    const CliRun folder = run(
        {QStringLiteral("retitle"), QStringLiteral("[cartella]"), QStringLiteral("#"), QStringLiteral("Nuovi arrivi")});
    EXPECT_EQ(folder.exitCode, 0) << folder.err.toStdString();
    EXPECT_TRUE(arch.config().contains("Foldtitle=Nuovi arrivi\r\n"));
}

TEST_F(CollectionsCli, WhatIsRefusedChangesNothing)
{
    const QByteArray config = arch.config();
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    // Exit code 1 is for well-formed arguments that cannot be carried out: no such collection, or
    // an empty title. Exit code 2 is for a wrong form. 99999999999 does not fit in 32 bits and
    // must count as a number with no CD, not wrap round to one that exists.
    const Case cases[] = {
        {{"delete", "Playlist", "3"}, 1},
        {{"delete", "CD", "0"}, 1},
        {{"delete", "CD", "99999999999"}, 1},
        // NUMBER is decimal digits as the list shows them; "#" the folder's alone.
        {{"delete", "CD", "zero"}, 2},
        {{"delete", "CD", " 1"}, 2},
        {{"delete", "CD", "1 "}, 2},
        {{"delete", "CD", "+1"}, 2},
        {{"delete", "CD", "01"}, 2},
        {{"delete", "CD", ""}, 2},
        {{"delete", "CD", "#"}, 2},
        {{"delete", "[cartella]", "1"}, 2},
        {{"retitle", "Playlist", "+2", "Titolo", "--include"}, 2},
        {{"retitle", "CD", "5", "Titolo", "--include"}, 1},
        {{"retitle", "CD", "1", "", "--include"}, 1},
        {{"retitle", "CD", "1", "Titolo"}, 2},
        {{"retitle", "CD", "1", "Titolo", "--include", "--exclude"}, 2},
        {{"retitle", "[cartella]", "#", "Titolo", "--include"}, 2},
        {{"delete", "Disco", "1"}, 2},
        {{"delete", "File", "1"}, 2},
        {{"delete", "CD"}, 2},
        {{"list", "altro"}, 2},
    };
    for (const Case &c : cases) {
        const CliRun refused = run(c.arguments);
        EXPECT_EQ(refused.exitCode, c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
        EXPECT_FALSE(refused.err.isEmpty());
        // Compared after each case, so that a failure names the command that changed the config.
        EXPECT_EQ(arch.config(), config) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_1.dat")), "d.mp3\r\ne.mp3\r\nf.mp3\r\n");

    // A folder without config.ini is not an archive: each command must say so with exit code 2,
    // and must not create the file.
    TempArchive empty;
    const QStringList commands[] = {{"list", empty.root()},
                                    {"delete", empty.root(), "CD", "1"},
                                    {"retitle", empty.root(), "CD", "1", "T", "--include"}};
    for (const QStringList &command : commands) {
        const CliRun none = cli(command);
        EXPECT_EQ(none.exitCode, 2) << command.first().toStdString();
        EXPECT_TRUE(none.err.contains("config.ini")) << none.err.toStdString();
    }
    EXPECT_FALSE(empty.exists(QStringLiteral("config.ini")));
}

} // namespace
