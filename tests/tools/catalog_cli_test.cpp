/*
 * Runs the "import catalog" command of the command-line program on a temporary archive and checks
 * its exit code, its printed lines and the files it leaves. The fixture writes an archive with one
 * CD titled Rock and a catalogue export, and import() adds each test's flags to the same command.
 * Exit code 1 stands for a file that is refused, 2 for wrong arguments.
 */
#include "tests/support/TempArchive.h"
#include "tests/tools/CliRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

const QByteArray kArchive = "[ESTENSIONI]\r\nest1=*.mp3\r\n\r\n[TITOLI-PLAYLIST]\r\n\r\n"
                            "[TITOLI-CD]\r\ncd1=Rock\r\n\r\n[ESCLUDI-CD]\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n";

// Each volume has its own outcome: Estate is new, Rock has the title of cd1, and Foto holds only a
// .jpg, which est1=*.mp3 does not match, so its song count is 0.
const QByteArray kVirtualVolumesView =
    "\"Volume\"\t\"Path\"\t\"Name\"\t\"Size\"\t\"Ext\"\t\"Last modified\"\t\"Description\"\r\n"
    "\"Estate\"\t\"/Pop\"\t\"a.mp3\"\t1\t\"mp3\"\t\"\"\t\"\"\r\n"
    "\"Rock\"\t\"/\"\t\"b.mp3\"\t1\t\"mp3\"\t\"\"\t\"\"\r\n"
    "\"Foto\"\t\"/\"\t\"c.jpg\"\t1\t\"jpg\"\t\"\"\t\"\"\r\n";

class CatalogCli : public ::testing::Test {
protected:
    CatalogCli()
    {
        arch.writeConfig(kArchive);
        arch.writeData(QStringLiteral("cdfile_1.dat"), "x.mp3\r\n");
        arch.writeFile(QStringLiteral("export.txt"), kVirtualVolumesView);
    }

    CliRun import(const QStringList &flags) const
    {
        return cli(QStringList{"import", "catalog", arch.root(), "csv", arch.path(QStringLiteral("export.txt"))}
                   + flags);
    }

    TempArchive arch;
};

TEST_F(CatalogCli, DryRunPrintsThePlanAndWritesNothing)
{
    const QMap<QString, QByteArray> before = arch.files();
    const CliRun run = import({"--dry-run"});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, "Estate\t1\tda importare\n"
                       "Rock\t1\tc'è già il CD 1 con questo titolo, saltato\n"
                       "Foto\t0\tnessuna canzone, saltato\n"
                       "1 volume con 1 canzone da importare; 1 già nell'archivio, saltato; 1 senza canzoni, "
                       "saltato.\n");
    EXPECT_EQ(arch.files(), before);
}

TEST_F(CatalogCli, ImportPrintsTheNewKeysAndAgainTakesTheSkippedOnes)
{
    const CliRun run = import({"--exclude"});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_THAT(run.out.toStdString(), HasSubstr("Estate\t1\tcd2\n"));
    // cd1 is taken, so the new volume gets number 2. Path "/Pop" and name "a.mp3" are joined as
    // Pop\a.mp3, without the leading slash.
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_2.dat")), "Pop\\a.mp3\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-CD]\r\ncd2=Estate\r\n"));

    // This runs on the archive the first import left, where Rock and Estate are both taken titles;
    // --again still adds them, as cd3 and cd4.
    const CliRun again = import({"--again"});
    EXPECT_EQ(again.exitCode, 0) << again.err.constData();
    EXPECT_EQ(again.out, "Estate\t1\tcd3\nRock\t1\tcd4\nFoto\t0\tnessuna canzone, saltato\n"
                         "2 volumi con 2 canzoni da importare; 1 senza canzoni, saltato.\n");
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_4.dat")), "b.mp3\r\n");
}

TEST_F(CatalogCli, ABadFileFailsWithItsReasonAndWritesNothing)
{
    // Replaces the fixture's export with one whose path climbs above the root of the disc.
    arch.writeFile(QStringLiteral("export.txt"), "Volume\tPath\nA\t..\\..\\x.mp3\n");
    const QMap<QString, QByteArray> before = arch.files();
    const CliRun run = import({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err.toStdString(), HasSubstr("esce dal disco"));
    EXPECT_EQ(arch.files(), before);
}

TEST_F(CatalogCli, AnUnknownFormatOrAStrayFlagIsAUsageError)
{
    EXPECT_EQ(cli({"import", "catalog", arch.root(), "xls", arch.path(QStringLiteral("export.txt"))}).exitCode, 2);
    // Flags are checked per kind of import: --no-tags is refused for a catalogue, and --dry-run
    // for a CD.
    EXPECT_EQ(import({"--no-tags"}).exitCode, 2);
    EXPECT_EQ(cli({"import", "cd", arch.root(), "d", "Titolo", "--dry-run"}).exitCode, 2);
}

} // namespace
