// The archive kept whole against real processes: one killed in the middle of
// a delete, one told to stop, several writing at once, one kept waiting.

#include "store/ArchiveConfig.h"
#include "store/IniFile.h"
#include "tests/support/TempArchive.h"
#include "tests/tools/CliRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gmock/gmock.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;

constexpr int kCds = 2000;

// CD N titled "Disco N", its list file holding the one line "N".
void manyCds(const TempArchive &arch)
{
    QByteArray config = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-CD]\r\n";
    for (int n = 1; n <= kCds; ++n) {
        config += "cd" + QByteArray::number(n) + "=Disco " + QByteArray::number(n) + "\r\n";
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), QByteArray::number(n) + "\r\n");
    }
    arch.writeConfig(config + "[ESCLUDI-CD]\r\ncd7=Disco 7\r\n");
}

// Every title names the list file of its own disc, every list file has its
// title and the exclusion stays with disc 7; nothing else is in the folder.
// The number of discs: kCds before the delete, kCds - 1 after.
int wholeDiscs(const TempArchive &arch)
{
    const QMap<QString, QByteArray> files = arch.files();
    const SnapshotIni ini(files.value(QStringLiteral("config.ini")));
    const QStringList titles = config::readTitles(ini, CollectionKind::Cd);
    EXPECT_EQ(files.size(), titles.size() + 1)
        << "files left beside: "
        << QStringList(files.keys()).filter(QStringLiteral("verlindo")).join(' ').toStdString();
    for (int n = 1; n <= titles.size(); ++n) {
        const QByteArray disc = files.value(QStringLiteral("data/cdfile_%1.dat").arg(n)).trimmed();
        EXPECT_EQ(titles[n - 1], QStringLiteral("Disco ") + QString::fromLatin1(disc)) << "CD " << n;
        if (disc == "7") {
            EXPECT_TRUE(config::isExcluded(ini, CollectionKind::Cd, n)) << "the exclusion left disc 7";
        }
    }
    return int(titles.size());
}

// Starts `verlindo-cli delete ARCHIVE CD 1` and sends it `signal` as soon as
// its journal is on the disk. True when the signal reached it while the
// delete was being made.
bool signalMidDelete(const TempArchive &arch, int signal)
{
    QProcess process;
    process.start(QStringLiteral(VERLINDO_CLI_PATH),
                  {QStringLiteral("delete"), arch.root(), QStringLiteral("CD"), QStringLiteral("1")});
    EXPECT_TRUE(process.waitForStarted());
    const QByteArray journal = QFile::encodeName(arch.paths().journalFile());
    bool sent = false;
    QElapsedTimer timer;
    timer.start();
    while (process.state() == QProcess::Running && timer.elapsed() < 30000) {
        if (::access(journal.constData(), F_OK) == 0) {
            ::kill(pid_t(process.processId()), signal);
            sent = true;
            break;
        }
    }
    process.waitForFinished(60000);
    return sent && process.exitStatus() == QProcess::CrashExit;
}

// A process killed outright (the power gone, or `kill -9`) half-way through
// a delete that renumbers 2,000 discs: the next command finds the archive as
// it was, or with the delete made, never in between.
TEST(ArchiveSafety, ADeleteKilledHalfWayLeavesTheArchiveWholeForTheNextCommand)
{
    int killedMidWay = 0;
    for (int attempt = 0; attempt < 10 && killedMidWay < 3; ++attempt) {
        TempArchive arch;
        manyCds(arch);
        if (!signalMidDelete(arch, SIGKILL))
            continue;
        ++killedMidWay;
        const CliRun listed = cli({QStringLiteral("list"), arch.root()});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        const int discs = wholeDiscs(arch);
        EXPECT_TRUE(discs == kCds || discs == kCds - 1) << discs;
    }
    EXPECT_GT(killedMidWay, 0) << "no delete was caught half-way";
}

// Ctrl+C or SIGTERM during the delete: it is finished first, then the
// process ends as told.
TEST(ArchiveSafety, ADeleteToldToStopFinishesFirst)
{
    int toldMidWay = 0;
    for (int attempt = 0; attempt < 10 && toldMidWay < 2; ++attempt) {
        const int signal = attempt % 2 == 0 ? SIGTERM : SIGINT;
        TempArchive arch;
        manyCds(arch);
        if (!signalMidDelete(arch, signal))
            continue;
        ++toldMidWay;
        EXPECT_EQ(wholeDiscs(arch), kCds - 1) << "signal " << signal;
        EXPECT_FALSE(arch.exists(QStringLiteral("verlindo.journal")));
    }
    EXPECT_GT(toldMidWay, 0) << "no delete was caught half-way";
}

// Scripts importing and adding at the same time: every import takes a
// number of its own, every song its own line, and each title stands over its
// own songs.
TEST(ArchiveSafety, WritersAtOnceEachTakeTheirOwnNumber)
{
    TempArchive arch;
    arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\n[TITOLO-FILE]\r\nIsList=0\r\n");
    arch.makeFolder(QStringLiteral("data"));
    constexpr int kWriters = 6;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 1; i <= kWriters; ++i) {
        const QString name = QStringLiteral("lista%1").arg(i);
        arch.writeFile(name + QStringLiteral(".m3u"), "#EXTM3U\r\nC:\\" + name.toUtf8() + ".mp3\r\n");
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("import"), QStringLiteral("playlist"), arch.root(),
                          arch.path(name + QStringLiteral(".m3u")), name},
              QStringList{QStringLiteral("add"), arch.root(), QStringLiteral("C:\\song%1.mp3").arg(i),
                          QStringLiteral("Song %1").arg(i)}}) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(QStringLiteral(VERLINDO_CLI_PATH), arguments);
        }
    }
    QStringList printed;
    for (const auto &process : running) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        printed << QString::fromUtf8(process->readAllStandardOutput()).trimmed();
    }
    printed.sort();
    EXPECT_EQ(printed.filter(QRegularExpression(QStringLiteral("^pl[1-6]$"))).size(), kWriters);
    EXPECT_EQ(printed.filter(QRegularExpression(QStringLiteral("^filelist\t[1-6]$"))).size(), kWriters);
    EXPECT_EQ(printed.removeDuplicates(), 0) << printed.join(' ').toStdString();

    const SnapshotIni ini = arch.readConfig();
    const QStringList titles = config::readTitles(ini, CollectionKind::Playlist);
    ASSERT_EQ(titles.size(), kWriters);
    for (int n = 1; n <= kWriters; ++n)
        EXPECT_EQ(arch.data(QStringLiteral("plfile_%1.dat").arg(n)),
                  "#EXTM3U\r\nC:\\" + titles[n - 1].toUtf8() + ".mp3\r\n");
    const QList<QByteArray> songs = arch.data(QStringLiteral("filelist.dat")).split('\n');
    const QList<QByteArray> songTitles = arch.data(QStringLiteral("filetitle.dat")).split('\n');
    ASSERT_EQ(songs.size(), kWriters + 1);
    ASSERT_EQ(songTitles.size(), kWriters + 1);
    for (int line = 0; line < kWriters; ++line)
        EXPECT_EQ(songs[line].mid(7).chopped(5), songTitles[line].mid(5).chopped(1)) << line;
}

// Another program holds the lock (a window in the middle of a change): a
// script waits a few seconds, then is refused, and writes nothing.
TEST(ArchiveSafety, AWriterKeptWaitingIsRefusedAndWritesNothing)
{
    TempArchive arch;
    arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLO-FILE]\r\nIsList=0\r\n");
    arch.makeFolder(QStringLiteral("data"));
    const int lock = ::open(QFile::encodeName(arch.paths().lockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const QMap<QString, QByteArray> before = arch.files();
    const CliRun added = cli({QStringLiteral("add"), arch.root(), QStringLiteral("C:\\a.mp3"), QStringLiteral("A")});
    ::close(lock);
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_THAT(added.err.toStdString(), HasSubstr("occupato"));
    EXPECT_TRUE(added.out.isEmpty());
    EXPECT_EQ(arch.files(), before);
}

} // namespace
