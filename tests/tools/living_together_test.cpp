// The archive beside other programs: reads that write nothing and keep no
// writer waiting on their output, an archive on a read-only disc that reads
// as any other.

#include "store/Archive.h"
#include "tests/support/DiscImage.h"
#include "tests/support/TempArchive.h"
#include "tests/tools/CliRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gmock/gmock.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Twenty CDs of a thousand songs each.
void twentyThousandSongs(const TempArchive &arch)
{
    QByteArray config = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLO-FILE]\r\nIsList=0\r\n[TITOLI-CD]\r\n";
    for (int cd = 1; cd <= 20; ++cd) {
        config += "cd" + QByteArray::number(cd) + "=Disco " + QByteArray::number(cd) + "\r\n";
        QByteArray list;
        for (int song = 1; song <= 1000; ++song)
            list += "Musica\\Disco " + QByteArray::number(cd) + "\\Brano " + QByteArray::number(song) + ".mp3\r\n";
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(cd), list);
    }
    arch.writeConfig(config);
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A search whose output nobody reads for a while (a pager, a slow pipe)
// keeps no writer out: it holds the archive while it reads it, not while it
// waits to print; and what it prints is the archive as it was, whole.
TEST(LivingTogether, ASearchReadSlowlyKeepsNoWriterWaiting)
{
    TempArchive arch;
    twentyThousandSongs(arch);
    const QByteArray command = QFile::encodeName(quoted(QStringLiteral(VERLINDO_CLI_PATH)) + QStringLiteral(" search --all ")
                                                 + quoted(arch.root()) + QStringLiteral(" mp3"));
    std::FILE *search = ::popen(command.constData(), "r");
    ASSERT_NE(search, nullptr);
    QThread::msleep(1000); // it has read the archive long since, and waits on its output
    const CliRun added = cli({QStringLiteral("add"), arch.root(), QStringLiteral("C:\\Musica\\nuova.mp3"),
                              QStringLiteral("Nuova")});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();

    QByteArray printed;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, search)) > 0;)
        printed.append(buffer, qsizetype(got));
    EXPECT_EQ(::pclose(search), 0);
    const QList<QByteArray> lines = printed.trimmed().split('\n');
    EXPECT_EQ(lines.size(), 20001);
    EXPECT_EQ(lines.last(), "Trovate 20000 canzoni su 20000");
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\Musica\\nuova.mp3\r\n");
}

// With the auto-scan folder on, a read that finds the folder as the archive
// lists it writes nothing; one that finds it changed writes its list, the
// same bytes a load always wrote.
TEST(LivingTogether, AReadRewritesTheAutoScanListOnlyWhenTheFolderChanged)
{
    TempArchive arch;
    arch.makeFolder(QStringLiteral("data"));
    arch.writeFile(QStringLiteral("Musica/a.mp3"), "");
    arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLO-FILE]\r\nIsList=0\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\n"
                     "Autofolderpath=Z:" + arch.path(QStringLiteral("Musica")).replace(QLatin1Char('/'), QLatin1Char('\\')).toUtf8()
                     + "\r\nStartFolderRecurse=0\r\nFoldtitle=Musica\r\n");
    const CliRun first = cli({QStringLiteral("search"), arch.root(), QStringLiteral("mp3")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QString list = arch.paths().autoFolderList();
    const QByteArray scanned = arch.data(QStringLiteral("autfold.dat"));
    ASSERT_THAT(scanned.toStdString(), HasSubstr("a.mp3"));
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(list), &before), 0);

    for (const char *read : {"search", "list", "stats"}) {
        QStringList arguments{QString::fromLatin1(read), arch.root()};
        if (QByteArray(read) == "search")
            arguments << QStringLiteral("mp3");
        const CliRun again = cli(arguments);
        EXPECT_EQ(again.exitCode, 0) << read << again.err.toStdString();
        struct stat after;
        ASSERT_EQ(::stat(QFile::encodeName(list), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << read << " rewrote the list";
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << read << " rewrote the list";
    }

    arch.writeFile(QStringLiteral("Musica/b.mp3"), "");
    EXPECT_EQ(cli({QStringLiteral("list"), arch.root()}).exitCode, 0);
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), scanned + scanned.left(scanned.size() - 7) + "b.mp3\r\n");
}

// An archive on a read-only disc: every command that reads works, one that
// must write says so in Italian and exits 1.
TEST(LivingTogether, AnArchiveOnAReadOnlyDiscReadsAndRefusesWrites)
{
    TempArchive arch;
    const QString content = arch.path(QStringLiteral("content"));
    QDir().mkpath(content + QStringLiteral("/data"));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(content + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("config.ini"),
          "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-CD]\r\ncd1=Rock\r\n[TITOLO-FILE]\r\nIsList=0\r\n");
    write(QStringLiteral("data/cdfile_1.dat"), "Rock\\uno.mp3\r\nRock\\due.mp3\r\n");
    const MountedDiscImage disc(content, QStringLiteral("ARCHIVIO"), arch.path(QStringLiteral("archivio.iso")),
                                arch.path(QStringLiteral("disco")));
    if (!disc.skipReason().isEmpty())
        GTEST_SKIP() << disc.skipReason().toStdString();
    const QString root = disc.mountPoint();

    const CliRun found = cli({QStringLiteral("search"), root, QStringLiteral("uno")});
    EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
    EXPECT_THAT(found.out.toStdString(), StartsWith("CD\tRock\tRock\\uno.mp3\n"));
    for (const QStringList &read : {QStringList{QStringLiteral("list"), root}, QStringList{QStringLiteral("stats"), root},
                                    QStringList{QStringLiteral("export"), root, QStringLiteral("CD"), QStringLiteral("1")},
                                    QStringList{QStringLiteral("duplicates"), root}}) {
        const CliRun run = cli(read);
        EXPECT_EQ(run.exitCode, 0) << read.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    const CliRun added = cli({QStringLiteral("add"), root, QStringLiteral("C:\\a.mp3"), QStringLiteral("A")});
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_THAT(QString::fromUtf8(added.err).toStdString(), HasSubstr("si può leggere ma non modificare"));
    EXPECT_THAT(QString::fromUtf8(added.err).toStdString(), HasSubstr("nulla è stato scritto"));
}

} // namespace
