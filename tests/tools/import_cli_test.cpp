/*
 * Runs the import command as a separate process on a temporary archive and checks what it leaves
 * behind: exit status, printed key, list file and config.ini. Playlists, folders and CDs are
 * imported, the last from a mounted disc image. Successful imports are compared with the exact
 * bytes expected, and some are followed by a search that must find the new songs. Refused ones
 * must leave the configuration as it was, with status 1 for a request that fails and 2 for wrong
 * arguments or a folder that is no archive.
 */
#include "tests/support/DiscImage.h"
#include "tests/support/TempArchive.h"

#include <QFile>
#include <QProcess>

#include <gmock/gmock.h>
#include "tests/tools/CliRun.h"

#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// One playlist is already titled, so the next one imported becomes pl2, while the empty CD section
// makes the first disc cd1. The two extensions decide which files the folder and disc imports pick
// up.
const QByteArray kArchive = "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\n\r\n[TITOLI-PLAYLIST]\r\npl1=Uno\r\n\r\n"
                            "[TITOLI-CD]\r\n\r\n[ESCLUDI-CD]\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n";

// A host path in the archive's form: temporary folders lie under "/", Z:.
QString archiveForm(const QString &hostPath)
{
    // For example /tmp/x/a.mp3 becomes Z:\tmp\x\a.mp3. The copy is needed because replace changes
    // the string it is called on, and hostPath is const.
    return QStringLiteral("Z:") + QString(hostPath).replace(u'/', u'\\');
}

// Sets up the archive in the constructor, so a test can read config() at once as its "before"
// state. plfile_1.dat has to exist because pl1 is titled, and a titled list without its file makes
// a load fail.
class ImportCli : public ::testing::Test {
protected:
    ImportCli()
    {
        arch.writeConfig(kArchive);
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\uno.mp3\r\n");
    }

    TempArchive arch;
};

TEST_F(ImportCli, PlaylistPrintsItsKeyAndWritesWhatTheWindowWrites)
{
    // The #EXTM3U header is kept in the stored list, but the #EXTINF line is dropped.
    arch.writeFile(QStringLiteral("liste/estate.m3u"), "#EXTM3U\r\n#EXTINF:1,a\r\nC:\\a.mp3\r\n");
    const CliRun run =
        cli({"import", "playlist", arch.root(), arch.path(QStringLiteral("liste/estate.m3u")), "Estate"});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, "pl2\n");
    EXPECT_EQ(arch.data(QStringLiteral("plfile_2.dat")), "#EXTM3U\r\nC:\\a.mp3\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl1=Uno\r\npl2=Estate\r\n"));

    // No title: the file's full path in archive form, as the cancelled prompt gives.
    arch.writeFile(QStringLiteral("liste/inverno.b4s"), "    <entry Playstring=\"file:D:\\b.mp3\">\r\n");
    const CliRun untitled = cli({"import", "playlist", arch.root(), arch.path(QStringLiteral("liste/inverno.b4s"))});
    EXPECT_EQ(untitled.out, "pl3\n");
    EXPECT_THAT(
        arch.config().toStdString(),
        HasSubstr(("pl3=" + archiveForm(arch.path(QStringLiteral("liste/inverno.b4s"))) + "\r\n").toStdString()));
    // Only the path inside Playstring is stored, without its file: prefix, and no #EXTM3U line is
    // added for this format.
    EXPECT_EQ(arch.data(QStringLiteral("plfile_3.dat")), "D:\\b.mp3\r\n");
}

TEST_F(ImportCli, FailuresWriteNothing)
{
    const QByteArray before = arch.config();
    // An .m3u without the #EXTM3U first line is refused, even though its song line is well formed.
    arch.writeFile(QStringLiteral("piana.m3u"), "C:\\a.mp3\r\n");
    const CliRun refused = cli({"import", "playlist", arch.root(), arch.path(QStringLiteral("piana.m3u")), "T"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "Formato del file *.m3u errato.\n");
    EXPECT_EQ(refused.out, "");

    const CliRun missing = cli({"import", "playlist", arch.root(), arch.path(QStringLiteral("manca.m3u")), "T"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err.toStdString(), StartsWith("Cannot open file "));

    // A folder needs a title, unlike a playlist file, which falls back to its own path.
    const CliRun untitled = cli({"import", "folder", arch.root(), arch.root(), ""});
    EXPECT_EQ(untitled.exitCode, 1);
    EXPECT_EQ(untitled.err, "Devi specificare un titolo per questa cartella.\n");

    // A letter that is no CD drive on this machine (Z: is the root folder).
    const CliRun notCd = cli({"import", "cd", arch.root(), "z", "Disco"});
    EXPECT_EQ(notCd.exitCode, 1);
    EXPECT_FALSE(notCd.err.isEmpty());

    // Checked once after all four failures: the configuration is the same byte for byte, and
    // neither list file that a success would have created is there.
    EXPECT_EQ(arch.config(), before);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/plfile_2.dat")));
    EXPECT_FALSE(arch.exists(QStringLiteral("data/cdfile_1.dat")));
}

TEST_F(ImportCli, WrongArgumentsOrNoArchiveExitWithTwo)
{
    const QByteArray before = arch.config();
    arch.writeFile(QStringLiteral("a.m3u"), "#EXTM3U\r\n");
    const QString file = arch.path(QStringLiteral("a.m3u"));
    // Each row breaks one rule: a missing or unknown kind, too few or too many arguments, a drive
    // of two letters, an option the kind does not take, --auto together with --exclude, or an
    // unknown option. The playlist file itself has a proper header, so only the arguments can be
    // at fault.
    const QList<QStringList> wrong = {
        {"import"},
        {"import", "disco", arch.root(), file},
        {"import", "playlist", arch.root()},
        {"import", "playlist", arch.root(), file, "T", "altro"},
        {"import", "playlist", arch.root(), file, "T", "--exclude"},
        {"import", "cd", arch.root(), "d"},
        {"import", "cd", arch.root(), "dd", "T"},
        {"import", "cd", arch.root(), "d", "T", "--recurse"},
        {"import", "folder", arch.root(), arch.root(), "T", "--auto", "--exclude"},
        {"import", "folder", arch.root(), arch.root(), "T", "--altro"},
    };
    for (const QStringList &arguments : wrong) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(arguments.join(u' '));
        EXPECT_THAT(run.err.toStdString(), HasSubstr("Uso: verlindo-cli import")) << qPrintable(arguments.join(u' '));
    }
    // The data folder exists but holds no config.ini, so it is refused as an archive and must not
    // be turned into one.
    const CliRun noArchive = cli({"import", "playlist", arch.path(QStringLiteral("data")), file, "T"});
    EXPECT_EQ(noArchive.exitCode, 2);
    EXPECT_EQ(arch.config(), before);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/config.ini")));
    EXPECT_FALSE(arch.exists(QStringLiteral("data/plfile_2.dat")));
}

TEST_F(ImportCli, FolderOnceOrAsTheAutoScanFolder)
{
    // Empty files are enough, since the import goes by their extensions. The one in sotto is
    // reached only with --recurse.
    arch.writeFile(QStringLiteral("musica/a.mp3"), "");
    arch.writeFile(QStringLiteral("musica/sotto/b.wma"), "");
    const QString folder = arch.path(QStringLiteral("musica"));
    const CliRun once = cli({"import", "folder", arch.root(), folder, "Musica", "--recurse", "--exclude"});
    EXPECT_EQ(once.exitCode, 0) << once.err.constData();
    EXPECT_EQ(once.out, "pl2\n");
    EXPECT_EQ(arch.data(QStringLiteral("plfile_2.dat")),
              (archiveForm(folder) + "\\a.mp3\r\n" + archiveForm(folder) + "\\sotto\\b.wma\r\n").toUtf8());
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-PLAYLIST]\r\npl2=Musica\r\n"));

    // With --auto the folder becomes a setting and not a playlist, so its path is printed in place
    // of a key. Recursion is stored as 0 because --recurse is not given.
    const CliRun autoScan = cli({"import", "folder", arch.root(), folder, "Scaricati", "--auto"});
    EXPECT_EQ(autoScan.exitCode, 0) << autoScan.err.constData();
    EXPECT_EQ(autoScan.out, ("[cartella]\t" + archiveForm(folder) + "\n").toUtf8());
    EXPECT_THAT(arch.config().toStdString(),
                HasSubstr(("[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=0\r\nAutofolderpath="
                           + archiveForm(folder) + "\r\nFoldtitle=Scaricati\r\n")
                              .toStdString()));
    // The next load scans it: its songs are found with the folder's kind and title.
    const CliRun found = cli({"search", arch.root(), "a.mp3"});
    // pl2 lists the same a.mp3 but was imported with --exclude, so this hit has to come from the
    // scanned folder.
    EXPECT_THAT(found.out.toStdString(), HasSubstr("[cartella]\tScaricati\t"));
}

// End to end: a real ISO 9660 image mounted with fuseiso is a CD drive; its
// songs are imported with their paths on the disc and found by the search.
TEST_F(ImportCli, DiscImageImportedAndSearched)
{
    // The upper-case .WMA must still match *.wma, while leggimi.txt matches no extension and stays
    // out.
    arch.writeFile(QStringLiteral("content/Musica/Brano uno.mp3"), "song");
    arch.writeFile(QStringLiteral("content/Musica/Jazz/due.WMA"), "song");
    arch.writeFile(QStringLiteral("content/radice.mp3"), "song");
    arch.writeFile(QStringLiteral("content/leggimi.txt"), "text");
    const MountedDiscImage disc(arch.path(QStringLiteral("content")), QStringLiteral("PROVA"),
                                arch.path(QStringLiteral("disc.iso")), arch.path(QStringLiteral("mnt")));
    if (!disc.skipReason().isEmpty())
        GTEST_SKIP() << qPrintable(disc.skipReason());
    const QChar letter = disc.driveLetter();
    ASSERT_FALSE(letter.isNull()) << "the mounted image is not in the drive table";

    const CliRun imported = cli({"import", "cd", arch.root(), QString(letter), "Disco di prova"});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.constData();
    EXPECT_EQ(imported.out, "cd1\n");
    // Paths carry no drive letter, and the songs of a folder come before those of its subfolders.
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_1.dat")),
              "radice.mp3\r\nMusica\\Brano uno.mp3\r\nMusica\\Jazz\\due.WMA\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[TITOLI-CD]\r\ncd1=Disco di prova\r\n"));

    const CliRun found = cli({"search", arch.root(), "musica"});
    EXPECT_EQ(found.exitCode, 0);
    // The word matches the Musica folder in the path, so radice.mp3 is not found. The 4 songs
    // searched are three from the disc and the playlist's one.
    EXPECT_EQ(found.out,
              "CD\tDisco di prova\tMusica\\Brano uno.mp3\nCD\tDisco di prova\tMusica\\Jazz\\due.WMA\n"
              "Trovate 2 canzoni su 4\n");
}

} // namespace
