// duplicates, which-disc, export and the search's formats and choices, run as
// the built verlindo-cli.

#include "tests/support/DiscImage.h"
#include "tests/support/TempArchive.h"
#include "tests/tools/CliRun.h"

#include <QDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

// Each test gets a fresh archive from SetUp: two CDs and an excluded playlist whose songs overlap
// on purpose. A line added here shifts counts expected in several tests.
class FindShareCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The comma and quotes in CD 1's title make the CSV and HTML outputs prove their escaping.
        // The playlist is excluded, so duplicates and search count its song only with --all.
        arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n\r\n"
                         "[TITOLI-CD]\r\ncd1=Primo, \"CD\"\r\ncd2=Secondo\r\n\r\n"
                         "[TITOLI-PLAYLIST]\r\npl1=Fuori\r\n\r\n[ESCLUDI-PLAYLIST]\r\npl1=Fuori\r\n");
        arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\Vasco\\Albachiara.mp3\r\nPerch\xc3\xa9.mp3\r\n");
        // The first song differs from CD 1's in case and lacks its Musica folder, yet the two must
        // pair as duplicates.
        arch.writeData(QStringLiteral("cdfile_2.dat"), "vasco\\ALBACHIARA.mp3\r\nradice.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\radice.mp3\r\n");
    }

    TempArchive arch;
};

TEST_F(FindShareCli, DuplicatesGroupByGroupWithTheLastLine)
{
    // Without the playlist radice.mp3 has a single copy, so one group is left. Its heading is the
    // part of the path both copies share, spelled as on CD 1.
    const CliRun counted = cli({"duplicates", arch.root()});
    EXPECT_EQ(counted.exitCode, 0) << counted.err.constData();
    EXPECT_EQ(counted.out,
              "dup\tVasco\\Albachiara.mp3\t2\n"
              "at\tCD\tPrimo, \"CD\"\tMusica\\Vasco\\Albachiara.mp3\n"
              "at\tCD\tSecondo\tvasco\\ALBACHIARA.mp3\n"
              "1 gruppi di doppioni, 2 canzoni\n");
    // The playlist now joins in: radice.mp3 on CD 2 pairs with C:\radice.mp3, giving 2 groups of 2
    // songs, 4 in all.
    const CliRun all = cli({"duplicates", "--all", arch.root()});
    EXPECT_THAT(all.out.toStdString(),
                HasSubstr("dup\tradice.mp3\t2\nat\tCD\tSecondo\tradice.mp3\n"
                          "at\tPlaylist\tFuori\tC:\\radice.mp3\n2 gruppi di doppioni, 4 canzoni\n"));

    arch.writeData(QStringLiteral("cdfile_2.dat"), "altro.mp3\r\n");
    EXPECT_EQ(cli({"duplicates", arch.root()}).out, "Nessun doppione.\n");
}

TEST_F(FindShareCli, SearchFormatsAndChoices)
{
    // A title with a comma is quoted and its inner quotes are doubled. No count line follows the
    // rows, so the output is nothing but the table.
    EXPECT_EQ(cli({"search", "--format", "csv", arch.root(), "vasco"}).out,
              "Posizione,Titolo,Canzone\r\nCD,\"Primo, \"\"CD\"\"\",Musica\\Vasco\\Albachiara.mp3\r\n"
              "CD,Secondo,vasco\\ALBACHIARA.mp3\r\n");
    // The total is 4, two songs on each CD, since the excluded playlist is not searched.
    EXPECT_EQ(cli({"search", "--words", "--accents", arch.root(), "PERCHE"}).out,
              "CD\tPrimo, \"CD\"\tPerché.mp3\nTrovate 1 canzoni su 4\n");
    // Without a drive the CD songs have no path here: left out, and counted.
    const CliRun playlist = cli({"search", "--all", "--format", "m3u8", arch.root(), "radice"});
    EXPECT_EQ(playlist.exitCode, 0);
    // C: maps to the home folder here. The note on the song left out goes to stderr, so stdout
    // stays a playlist that can be saved as it is.
    EXPECT_EQ(playlist.out, "#EXTM3U\n#EXTINF:-1,Fuori\n" + QDir::homePath().toUtf8() + "/radice.mp3\n");
    EXPECT_THAT(playlist.err.toStdString(), HasSubstr("1 canzoni lasciate fuori"));

    EXPECT_EQ(cli({"search", "--format", "xls", arch.root(), "x"}).exitCode, 2);
    EXPECT_EQ(cli({"search", "--drive", "dd", arch.root(), "x"}).exitCode, 2);
}

TEST_F(FindShareCli, ExportOneCollection)
{
    // Songs keep the order of cdfile_2.dat; sorted by name, radice would come before vasco.
    const CliRun cd = cli({"export", arch.root(), "CD", "2"});
    EXPECT_EQ(cd.exitCode, 0) << cd.err.constData();
    EXPECT_EQ(cd.out, "CD\tSecondo\tvasco\\ALBACHIARA.mp3\nCD\tSecondo\tradice.mp3\n2 canzoni\n");
    const CliRun page = cli({"export", "--format", "html", arch.root(), "CD", "1"});
    EXPECT_THAT(page.out.toStdString(), HasSubstr("<h1>CD 1: Primo, &quot;CD&quot;</h1>"));

    // A well-formed request for a collection the archive lacks exits 1; a malformed one, such as
    // CD without its number, exits 2.
    const CliRun missing = cli({"export", arch.root(), "Playlist", "7"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_EQ(cli({"export", arch.root(), "single"}).exitCode, 1); // the archive has no single songs
    EXPECT_EQ(cli({"export", arch.root(), "CD"}).exitCode, 2);
    EXPECT_EQ(cli({"export", arch.root(), "[cartella]", "#"}).exitCode, 2);
}

// A mounted disc image is one line of `drives`: its letter as the CD commands
// take it, its label, where it is mounted and that a disc is in it.
TEST_F(FindShareCli, DrivesListsAMountedImage)
{
    arch.writeFile(QStringLiteral("content/uno.mp3"), "song");
    const MountedDiscImage disc(arch.path(QStringLiteral("content")), QStringLiteral("ETICHETTA 1"),
                                arch.path(QStringLiteral("disc.iso")), arch.path(QStringLiteral("mnt")));
    // A machine that cannot mount the image skips the test; once it is mounted, a missing drive
    // letter is a failure.
    if (!disc.skipReason().isEmpty())
        GTEST_SKIP() << qPrintable(disc.skipReason());
    const QChar letter = disc.driveLetter();
    ASSERT_FALSE(letter.isNull()) << "the mounted image is not in the drive table";

    const CliRun listed = cli({"drives"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.constData();
    const QByteArray line = QString(letter).toUtf8() + ":\tETICHETTA 1\t" + disc.mountPoint().toUtf8() + "\tsì\n";
    EXPECT_THAT(listed.out.toStdString(), HasSubstr(line.toStdString()));
    // The final newline leaves an empty last piece in the split, which is skipped. Three tabs mean
    // four columns, even where a drive has nothing to show in one.
    for (const QByteArray &row : listed.out.split('\n')) {
        if (!row.isEmpty()) {
            EXPECT_EQ(row.count('\t'), 3) << row.constData();
        }
    }
    EXPECT_EQ(cli({"drives", arch.root()}).exitCode, 2);
}

// A real ISO 9660 image mounted with fuseiso is the disc in a drive.
TEST_F(FindShareCli, WhichDiscOnAMountedImage)
{
    arch.writeFile(QStringLiteral("content/Musica/Vasco/Albachiara.mp3"), "song");
    arch.writeFile(QStringLiteral("content/Perché.mp3"), "song");
    arch.writeFile(QStringLiteral("content/nuova.mp3"), "song");
    const MountedDiscImage disc(arch.path(QStringLiteral("content")), QStringLiteral("PROVA"),
                                arch.path(QStringLiteral("disc.iso")), arch.path(QStringLiteral("mnt")));
    if (!disc.skipReason().isEmpty())
        GTEST_SKIP() << qPrintable(disc.skipReason());
    const QChar letter = disc.driveLetter();
    ASSERT_FALSE(letter.isNull()) << "the mounted image is not in the drive table";

    // CD 1 holds two of the disc's three songs; CD 2 none of them.
    const CliRun like = cli({"which-disc", arch.root(), QString(letter)});
    // The figures fit 2 songs in common, 1 only on the disc (nuova.mp3) and 0 only in the list. CD
    // 2's vasco\ALBACHIARA.mp3 does not count, because its path lacks Musica.
    EXPECT_EQ(like.exitCode, 0) << like.err.constData();
    EXPECT_EQ(like.out,
              "cd\t1\tPrimo, \"CD\"\t2\t1\t0\n"
              "Il disco somiglia al CD 1 (\"Primo, \"CD\"\"): 2 canzoni su 3 in comune.\n");

    // Imported once more, the disc is exactly CD 3, which now comes first.
    ASSERT_EQ(cli({"import", "cd", arch.root(), QString(letter), "Di nuovo"}).exitCode, 0);
    const CliRun same = cli({"which-disc", arch.root(), QString(letter)});
    EXPECT_EQ(same.out,
              "cd\t3\tDi nuovo\t3\t0\t0\ncd\t1\tPrimo, \"CD\"\t2\t1\t0\n"
              "Il disco è già nell'archivio come CD 3 (\"Di nuovo\").\n");

    EXPECT_EQ(cli({"which-disc", arch.root(), "q"}).exitCode, 1); // no such CD drive
}

} // namespace
