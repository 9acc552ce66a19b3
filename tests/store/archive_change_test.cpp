#include "platform/fake/FakeHostFiles.h"
#include "store/Archive.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "store/Journal.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/EveryStep.h"
#include "tests/support/TempArchive.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <chrono>
#include <functional>

namespace {

using Files = QMap<QString, QByteArray>;
using namespace std::chrono_literals;

// An archive of three list files and config.ini, and one change of all of
// them: list 1 rewritten, list 2 removed, list 3 moved down to 2, a new list
// 4, config.ini rewritten. What it looks like before and after.
struct ThreeLists {
    explicit ThreeLists(const TempArchive &arch)
    {
        arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\n");
        arch.writeData(QStringLiteral("cdfile_1.dat"), "a\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "b\r\n");
        arch.writeData(QStringLiteral("cdfile_3.dat"), "c\r\n");
        before = arch.files();
    }

    static void change(Archive &archive)
    {
        const ArchivePaths &paths = archive.paths();
        ArchiveChange change(archive);
        change.put(paths.cdFile(1), QByteArray("a2\r\n"));
        change.remove(paths.cdFile(2));
        change.move(paths.cdFile(3), paths.cdFile(2));
        change.put(paths.cdFile(4), {"d", "\r\n"});
        change.putConfig(QByteArray("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Tre\r\ncd3=Quattro\r\n"));
        change.commit();
    }

    static Files after()
    {
        return {{"config.ini", "[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Tre\r\ncd3=Quattro\r\n"},
                {"data/cdfile_1.dat", "a2\r\n"},
                {"data/cdfile_2.dat", "c\r\n"},
                {"data/cdfile_4.dat", "d\r\n"}};
    }

    Files before;
};

TEST(ArchiveChange, MakesEveryStepAndLeavesNothingBeside)
{
    TempArchive arch;
    ThreeLists lists(arch);
    ThreeLists::change(arch.archive());
    EXPECT_EQ(arch.files(), ThreeLists::after());
}

// The change stopped at every one of its steps, by a failure and by a crash.
TEST(ArchiveChange, StoppedAtAnyStepTheArchiveIsWhollyOldOrWhollyNew)
{
    expectWholeAtEveryStep([](const TempArchive &arch) { ThreeLists lists(arch); }, ThreeLists::change);
}

// Putting a file back needs no room on the disk: on a full disk a change
// that cannot be made leaves every file as it was.
TEST(ArchiveChange, AFullDiskLeavesEveryFileAsItWas)
{
    TempArchive arch;
    ThreeLists lists(arch);
    {
        FileSizeLimit full(2);
        EXPECT_THROW(ThreeLists::change(arch.archive()), FileError);
    }
    EXPECT_EQ(arch.files(), lists.before);
}

TEST(ArchiveChange, ASinglePutNeedsNoJournal)
{
    TempArchive arch;
    arch.writeConfig("[A]\r\n");
    FakeHostFiles files;
    Archive archive(arch.paths(), files);
    ArchiveChange change(archive);
    change.putConfig(QByteArray("[B]\r\n"));
    change.commit();
    EXPECT_EQ(arch.config(), "[B]\r\n");
    // Written beside, flushed, renamed over: the only rename of the archive.
    QList<QPair<QString, QString>> renamed = files.renames;
    renamed.removeIf([](const auto &r) { return r.first.contains(QLatin1String("verlindo.writer")); });
    EXPECT_EQ(renamed, (QList<QPair<QString, QString>>{
                           {arch.paths().configFile() + QStringLiteral(".verlindo-new"), arch.paths().configFile()}}));
}

TEST(ArchiveChange, TheSameBytesWriteNothing)
{
    TempArchive arch;
    arch.writeConfig("[A]\r\nk=1\r\n");
    FakeHostFiles files;
    Archive archive(arch.paths(), files);
    ArchiveChange change(archive);
    const QByteArray read = change.configBytes();
    change.putConfig(QByteArray("[A]\r\nk=2\r\n"));
    change.putConfig(read);
    change.commit();
    EXPECT_TRUE(files.renames.isEmpty());
    EXPECT_EQ(arch.config(), "[A]\r\nk=1\r\n");
}

// A link in the archive folder may lead anywhere (a planted one to another
// user's file): it is read, but a change puts a file of its own in its place.
TEST(ArchiveChange, APutNeverWritesThroughALinkAndRefusesADevice)
{
    TempArchive arch;
    QTemporaryDir outside;
    const QString elsewhere = outside.path() + QStringLiteral("/elsewhere.ini");
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[A]\r\n");
    }
    ASSERT_TRUE(QFile::link(elsewhere, arch.paths().configFile()));
    editConfig(arch.archive(), [](SnapshotIni &ini) {
        ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    });
    EXPECT_EQ(arch.config(), "[A]\r\nk=v\r\n\r\n");
    EXPECT_FALSE(QFileInfo(arch.paths().configFile()).isSymLink());
    QFile file(elsewhere);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[A]\r\n");

    arch.makeFolder(QStringLiteral("data"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), arch.paths().cdFile(1)));
    ArchiveChange change(arch.archive());
    try {
        change.put(arch.paths().cdFile(1), QByteArray("a\r\n"));
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + arch.paths().cdFile(1));
    }
}

// ---- The journal left behind by a crash, as the next program finds it ----

QString journalText(const QStringList &steps)
{
    return QStringLiteral("Verlindo journal 1\n") + steps.join(QLatin1Char('\n')) + QStringLiteral("\nend\n");
}

TEST(ArchiveRecovery, AChangeCutShortHalfWayIsTakenBack)
{
    // Crashed after moving list 2 aside and list 3 down to 2, before config.ini.
    TempArchive arch;
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "a\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat.verlindo-old"), "b\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "c\r\n");
    arch.writeFile(QStringLiteral("config.ini.verlindo-new"), "[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Tre\r\n");
    arch.writeFile(
        QStringLiteral("verlindo.journal"),
        journalText({"remove data/cdfile_2.dat", "move data/cdfile_3.dat data/cdfile_2.dat", "put 1 config.ini"})
            .toUtf8());
    EXPECT_TRUE(arch.archive().exists());
    arch.archive().readConfigBytes(); // any first read mends it
    EXPECT_EQ(arch.files(),
              (Files{{"config.ini", "[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\n"},
                     {"data/cdfile_1.dat", "a\r\n"},
                     {"data/cdfile_2.dat", "b\r\n"},
                     {"data/cdfile_3.dat", "c\r\n"}}));
}

TEST(ArchiveRecovery, AChangeWhoseStepsAreAllMadeIsFinished)
{
    // Crashed after the last rename, before the journal was marked done.
    TempArchive arch;
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Tre\r\n");
    arch.writeFile(QStringLiteral("config.ini.verlindo-old"), "[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "a\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat.verlindo-old"), "b\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "c\r\n");
    arch.writeFile(
        QStringLiteral("verlindo.journal"),
        journalText({"remove data/cdfile_2.dat", "move data/cdfile_3.dat data/cdfile_2.dat", "put 1 config.ini"})
            .toUtf8());
    arch.archive().readConfigBytes();
    EXPECT_EQ(arch.files(),
              (Files{{"config.ini", "[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Tre\r\n"},
                     {"data/cdfile_1.dat", "a\r\n"},
                     {"data/cdfile_2.dat", "c\r\n"}}));
}

TEST(ArchiveRecovery, ADoneJournalOnlyClearsWhatIsLeftAside)
{
    TempArchive arch;
    arch.writeConfig("[A]\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat.verlindo-old"), "b\r\n");
    arch.writeFile(QStringLiteral("verlindo.journal-done"), journalText({"remove data/cdfile_2.dat"}).toUtf8());
    arch.archive().readConfigBytes();
    EXPECT_EQ(arch.files(), (Files{{"config.ini", "[A]\r\n"}}));
}

// Without config.ini, a folder is still an archive while a journal says a
// change was cut short between moving config.ini aside and putting the new
// one in its place.
TEST(ArchiveRecovery, AConfigurationCaughtAsideIsPutBack)
{
    TempArchive arch;
    arch.writeFile(QStringLiteral("config.ini.verlindo-old"), "[A]\r\n");
    arch.writeFile(QStringLiteral("config.ini.verlindo-new"), "[B]\r\n");
    arch.writeData(QStringLiteral("filelist.dat"), "x\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "X\r\n");
    arch.writeFile(QStringLiteral("verlindo.journal"),
                   journalText({"put 1 config.ini", "remove data/filelist.dat", "remove data/filetitle.dat"}).toUtf8());
    EXPECT_TRUE(arch.archive().exists());
    EXPECT_EQ(arch.archive().readConfigBytes(), "[A]\r\n");
    EXPECT_EQ(arch.files().keys(), QStringList({"config.ini", "data/filelist.dat", "data/filetitle.dat"}));
}

TEST(ArchiveRecovery, ASpoiltJournalIsRefusedAndLeftWithTheFilesAsTheyAre)
{
    TempArchive arch;
    arch.writeConfig("[A]\r\n");
    arch.writeFile(QStringLiteral("verlindo.journal"), "scritto a mano\n");
    try {
        arch.archive().readConfigBytes();
        ADD_FAILURE() << "no error";
    } catch (const JournalRefused &e) {
        EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("non è un giornale di Verlindo"));
    }
    EXPECT_EQ(arch.files(), (Files{{"config.ini", "[A]\r\n"}, {"verlindo.journal", "scritto a mano\n"}}));
}

// ---- The lock ----

TEST(ArchiveLock, ASecondWriterWaitsThenIsRefusedAndWritesNothing)
{
    TempArchive arch;
    arch.writeConfig("[A]\r\n");
    SystemHostFiles files;
    Archive first(arch.paths(), files, 100ms);
    Archive second(arch.paths(), files, 100ms); // another program
    {
        ArchiveChange holding(first);
        try {
            editConfig(second, [](SnapshotIni &ini) {
                ini.writeString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("v"));
            });
            ADD_FAILURE() << "no error";
        } catch (const ArchiveBusy &e) {
            EXPECT_THAT(e.message().toStdString(), ::testing::HasSubstr("nulla è stato scritto"));
        }
        // A reader waits for the writer too: it would see a change half made.
        EXPECT_THROW(second.readConfigBytes(), ArchiveBusy);
    }
    EXPECT_EQ(arch.config(), "[A]\r\n");
    editConfig(second, [](SnapshotIni &ini) {
        ini.writeString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("v"));
    });
    EXPECT_EQ(arch.config(), "[A]\r\n\r\n[B]\r\nk=v\r\n\r\n");
}

TEST(ArchiveLock, ReadersShareItAndHoldsNest)
{
    TempArchive arch;
    arch.writeConfig("[A]\r\n");
    SystemHostFiles files;
    Archive first(arch.paths(), files, 100ms);
    Archive second(arch.paths(), files, 100ms);
    const ArchiveLock reading(first, IHostLock::Mode::Shared);
    EXPECT_EQ(second.readConfigBytes(), "[A]\r\n");
    {
        // The same program writing within its own read.
        ArchiveLock writing(first, IHostLock::Mode::Exclusive);
        EXPECT_THROW(second.readConfigBytes(), ArchiveBusy);
        const ArchiveLock again(first, IHostLock::Mode::Shared);
    }
    EXPECT_EQ(second.readConfigBytes(), "[A]\r\n");
}

// A writer that dies half-way leaves its writer file and a half-written
// file beside config.ini: a reader reads on, and the next writer clears both.
TEST(ArchiveLock, ADeadWritersHoldIsFree)
{
    TempArchive arch;
    arch.writeConfig("[A]\r\n");
    FakeHostFiles dying;
    dying.crashAt = 2; // the first step is the writer file
    Archive first(arch.paths(), dying, 100ms);
    {
        ArchiveChange change(first);
        change.putConfig(QByteArray("[B]\r\n"));
        EXPECT_THROW(change.commit(), SimulatedCrash);
    }
    EXPECT_TRUE(arch.exists(QStringLiteral("verlindo.writer")));
    EXPECT_EQ(arch.archive().readConfigBytes(), "[A]\r\n");
    editConfig(arch.archive(), [](SnapshotIni &ini) { ini.writeString("C", "k", "v"); });
    EXPECT_EQ(arch.files(), (Files{{"config.ini", "[A]\r\n\r\n[C]\r\nk=v\r\n\r\n"}}));
    EXPECT_FALSE(arch.exists(QStringLiteral("verlindo.writer")));
}

} // namespace
