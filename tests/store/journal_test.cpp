// A journal found beside the archive is trusted only when every path in it is
// one of the archive's own files, each named by one step, and the files are
// where its steps say; anything else is refused whole, left in place, and
// nothing is touched, inside the archive or out of it.

#include "platform/fake/FakeHostFiles.h"
#include "store/Archive.h"
#include "store/Journal.h"
#include "tests/support/TempArchive.h"

#include <QFile>
#include <QUrl>

#include <gmock/gmock.h>

namespace {

using Files = QMap<QString, QByteArray>;
using ::testing::HasSubstr;

QByteArray makerLine(const HostProcess &maker)
{
    return "maker " + QUrl::toPercentEncoding(maker.host) + ' ' + QUrl::toPercentEncoding(maker.machine) + ' '
        + QUrl::toPercentEncoding(maker.boot) + ' ' + QByteArray::number(maker.pid) + ' '
        + QByteArray::number(maker.started);
}

QByteArray journalOf(const QStringList &steps, const std::optional<HostProcess> &maker = {})
{
    QByteArray text = maker ? "Verlindo journal 2\n" + makerLine(*maker) + "\norder kept\n"
                            : QByteArray("Verlindo journal 1\n");
    for (const QString &step : steps)
        text += step.toUtf8() + '\n';
    return text + "end\n";
}

// An archive inside a folder that also holds another user's files beside it.
class PlantedJournal : public ::testing::Test {
protected:
    PlantedJournal()
        : paths(holder.path(QStringLiteral("archivio")))
    {
        holder.writeFile(QStringLiteral("archivio/config.ini"), "[A]\r\n");
        holder.writeFile(QStringLiteral("archivio/data/filelist.dat"), "C:\\a.mp3\r\n");
        holder.writeFile(QStringLiteral("archivio/data/filetitle.dat"), "A\r\n");
        holder.writeFile(QStringLiteral("archivio/data/cdfile_1.dat"), "uno\r\n");
        holder.writeFile(QStringLiteral("fuori/vittima"), "di qualcun altro\n");
    }

    QString victim() const { return holder.path(QStringLiteral("fuori/vittima")); }

    // The archive and what is beside it, its lock file left out.
    Files everything() const
    {
        Files files = holder.files();
        files.remove(QStringLiteral("archivio/verlindo.lock"));
        return files;
    }

    // The journal planted, the archive opened by a reader and by a writer:
    // both refused with `reason`, nothing anywhere changed.
    void expectRefused(const QString &journalName, const QByteArray &journal, const char *reason)
    {
        holder.writeFile(QStringLiteral("archivio/") + journalName, journal);
        const Files before = everything();
        SystemHostFiles files;
        Archive archive(paths, files, std::chrono::milliseconds(100));
        for (const bool writing : {false, true}) {
            try {
                if (writing) {
                    ArchiveChange change(archive);
                } else {
                    archive.readConfigBytes();
                }
                ADD_FAILURE() << "no error";
            } catch (const JournalRefused &e) {
                EXPECT_THAT(e.message().toStdString(), HasSubstr(reason));
                EXPECT_THAT(e.message().toStdString(), HasSubstr(journalName.toStdString()));
            }
        }
        EXPECT_EQ(everything(), before);
    }

    TempArchive holder; // its own archive unused: a folder to hold the two
    ArchivePaths paths;
};

struct Planted {
    const char *name;
    const char *journal; // its name beside config.ini
    QStringList steps;
    const char *reason;
};

class PlantedJournals : public PlantedJournal, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedJournals, AreRefusedWholeAndTouchNothing)
{
    QStringList steps = GetParam().steps;
    steps.replaceInStrings(QStringLiteral("VICTIM"), victim());
    expectRefused(QString::fromLatin1(GetParam().journal), journalOf(steps), GetParam().reason);
}

const char kOutside[] = "non è dell'archivio";

INSTANTIATE_TEST_SUITE_P(
    Journals, PlantedJournals,
    ::testing::Values(
        Planted{"UpOutOfTheFolder", "verlindo.journal", {"remove ../fuori/vittima"}, kOutside},
        Planted{"AnAbsolutePath", "verlindo.journal", {"remove VICTIM"}, kOutside},
        Planted{"UpOutEncoded", "verlindo.journal", {"remove data/%2E%2E/%2E%2E/fuori/vittima"}, kOutside},
        Planted{"UpInsideTheFolder", "verlindo.journal", {"remove data/../config.ini"}, kOutside},
        Planted{"AForeignFileMovedIn", "verlindo.journal", {"move ../fuori/vittima data/cdfile_9.dat"}, kOutside},
        Planted{"AFileThatIsNoListFile", "verlindo.journal", {"remove data/appunti.txt"}, kOutside},
        Planted{"TheLockFile", "verlindo.journal-done", {"remove verlindo.lock"}, kOutside},
        Planted{"OnePutTwice", "verlindo.journal", {"put 1 config.ini", "put 1 config.ini"}, "due volte"},
        Planted{"TwoMovesToOneName",
                "verlindo.journal",
                {"move data/cdfile_1.dat data/cdfile_2.dat", "move data/filelist.dat data/cdfile_2.dat"},
                "due volte"},
        Planted{"ARemoveOfAFileItPuts", "verlindo.journal", {"put 1 data/cdfile_1.dat", "remove data/cdfile_1.dat"},
                "due volte"},
        Planted{"NoJournalAtAll", "verlindo.journal", {"rm -rf /"}, "non è un passo"}),
    [](const auto &info) { return std::string(info.param.name); });

// A journal marked done whose new files are not there: the files set aside
// are all that is left of the single songs, and stay.
TEST_F(PlantedJournal, ADoneJournalWhoseFilesAreMissingKeepsWhatWasSetAside)
{
    QFile::rename(holder.path(QStringLiteral("archivio/data/filelist.dat")),
                  holder.path(QStringLiteral("archivio/data/filelist.dat.verlindo-old")));
    QFile::rename(holder.path(QStringLiteral("archivio/data/filetitle.dat")),
                  holder.path(QStringLiteral("archivio/data/filetitle.dat.verlindo-old")));
    expectRefused(QStringLiteral("verlindo.journal-done"),
                  journalOf({"put 1 data/filetitle.dat", "put 1 data/filelist.dat"}), "manca");
}

TEST_F(PlantedJournal, AJournalOfAHundredMegabytes)
{
    QByteArray huge = "Verlindo journal 1\n";
    const QByteArray line = "remove data/cdfile_1.dat\n";
    huge.reserve(100 << 20);
    while (huge.size() < (100 << 20))
        huge += line;
    expectRefused(QStringLiteral("verlindo.journal"), huge + "end\n", "troppo grande");
}

TEST_F(PlantedJournal, AJournalWhoseRenamesWouldFindNoFile)
{
    // Said made up to its second step, with nothing set aside to put back.
    holder.writeFile(QStringLiteral("archivio/data/cdfile_2.dat"), "due\r\n");
    expectRefused(QStringLiteral("verlindo.journal"),
                  journalOf({"move data/cdfile_1.dat data/cdfile_2.dat", "put 1 data/filelist.dat"}),
                  "non corrispondono");
}

// The journal's maker is known: while it runs on this machine, nobody else
// takes its change back; once it is gone, the next program does.
TEST_F(PlantedJournal, AChangeIsNeverTakenBackWhileItsMakerRuns)
{
    auto maker = std::make_unique<FakeHostFiles>();
    QFile::rename(holder.path(QStringLiteral("archivio/data/cdfile_1.dat")),
                  holder.path(QStringLiteral("archivio/data/cdfile_1.dat.verlindo-old")));
    holder.writeFile(QStringLiteral("archivio/verlindo.journal"),
                     journalOf({"remove data/cdfile_1.dat", "remove data/filelist.dat"}, maker->self()));
    FakeHostFiles next;
    Archive archive(paths, next, std::chrono::milliseconds(100));
    EXPECT_THROW(archive.readConfigBytes(), ArchiveBusy);
    EXPECT_TRUE(holder.exists(QStringLiteral("archivio/data/cdfile_1.dat.verlindo-old")));

    maker.reset(); // its process ends
    EXPECT_EQ(archive.readConfigBytes(), "[A]\r\n");
    EXPECT_EQ(holder.file(QStringLiteral("archivio/data/cdfile_1.dat")), "uno\r\n");
    EXPECT_FALSE(holder.exists(QStringLiteral("archivio/verlindo.journal")));
}

} // namespace
