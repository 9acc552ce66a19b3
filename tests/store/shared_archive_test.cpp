// One archive on a network share used by two machines whose locks lock
// nothing there (sshfs, SMB without byte-range locks): one writer at a time
// all the same, readers that never see half a change, and a crash on one
// machine recovered by the other once its maker is known to be gone.

#include "platform/fake/FakeHostFiles.h"
#include "store/Archive.h"
#include "store/IniFile.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// A machine of the share: its own name, a lock file whose locks lock
// nothing, and a short wait.
struct Machine {
    explicit Machine(const TempArchive &arch, const char *name)
        : archive(arch.paths(), files, 200ms)
    {
        files.host = QString::fromLatin1(name);
        files.locksLockNothing = true;
    }
    FakeHostFiles files;
    Archive archive;
};

class SharedArchive : public ::testing::Test {
protected:
    SharedArchive()
    {
        arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\n");
        arch.writeData(QStringLiteral("cdfile_1.dat"), "1\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "2\r\n");
        arch.writeData(QStringLiteral("cdfile_3.dat"), "3\r\n");
    }

    // The delete of CD 1: the others move down, config.ini rewritten.
    static void deleteFirst(Archive &archive)
    {
        const ArchivePaths &paths = archive.paths();
        ArchiveChange change(archive);
        change.remove(paths.cdFile(1));
        change.move(paths.cdFile(2), paths.cdFile(1));
        change.move(paths.cdFile(3), paths.cdFile(2));
        change.putConfig(QByteArray("[TITOLI-CD]\r\ncd1=Due\r\ncd2=Tre\r\n"));
        change.commit();
    }

    // Whether config.ini's titles and the list files, read at one moment,
    // belong together: CD N's list holds the number of its title.
    static bool readWhole(const Archive &archive)
    {
        bool whole = true;
        readArchive(archive, [&] {
            const SnapshotIni ini = archive.readConfig();
            const QStringList words{"Uno", "Due", "Tre"};
            whole = true;
            for (int n = 1; ini.keyExists(QStringLiteral("TITOLI-CD"), QStringLiteral("cd%1").arg(n)); ++n) {
                const QString title = ini.readString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd%1").arg(n), {});
                const QByteArray list = archive.readBytes(archive.paths().cdFile(n)).trimmed();
                whole = whole && list == QByteArray::number(words.indexOf(title) + 1);
            }
        });
        return whole;
    }

    TempArchive arch;
};

TEST_F(SharedArchive, OneWriterAtATimeAcrossMachines)
{
    Machine a(arch, "pc-soggiorno");
    Machine b(arch, "pc-studio");
    {
        const ArchiveChange holding(a.archive);
        try {
            editConfig(b.archive, [](SnapshotIni &ini) { ini.writeString("A", "k", "v"); });
            ADD_FAILURE() << "two writers at once";
        } catch (const ArchiveBusy &e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr("su pc-soggiorno"));
        }
        // A reader of the other machine would see the change half made.
        EXPECT_THROW(b.archive.readConfigBytes(), ArchiveBusy);
    }
    editConfig(b.archive, [](SnapshotIni &ini) { ini.writeString("A", "k", "v"); });
    EXPECT_TRUE(arch.config().contains("k=v"));
}

// A reader of one machine that began before a writer of the other went
// through it reads again, and gets the archive at one moment.
TEST_F(SharedArchive, AReaderAWriterWentThroughReadsAgain)
{
    Machine a(arch, "pc-soggiorno");
    Machine b(arch, "pc-studio");
    int reads = 0;
    QByteArray config;
    QByteArray second;
    readArchive(b.archive, [&] {
        ++reads;
        config = b.archive.readConfigBytes();
        if (reads == 1)
            deleteFirst(a.archive); // the other machine, meanwhile
        second = b.archive.readBytes(b.archive.paths().cdFile(2)).trimmed();
    });
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(config, "[TITOLI-CD]\r\ncd1=Due\r\ncd2=Tre\r\n");
    EXPECT_EQ(second, "3");
}

// While a writer of one machine is half-way, a reader of the other is kept
// out; a writer that crashes there is recovered by the other machine only
// once its lease has run out (it cannot see that process).
TEST_F(SharedArchive, ACrashOnOneMachineIsRecoveredByTheOtherOnceItsMakerIsGone)
{
    Machine b(arch, "pc-studio");
    b.archive.setLease({30000ms, 10000ms, 30000ms});
    {
        Machine a(arch, "pc-soggiorno");
        bool looked = false;
        a.files.atStep = [&](int step) {
            // Half-way through its renames the other machine looks, then
            // this one dies.
            if (looked || a.files.renames.size() < 3)
                return;
            looked = true;
            EXPECT_THROW(b.archive.readConfigBytes(), ArchiveBusy);
            EXPECT_THROW(editConfig(b.archive, [](SnapshotIni &) {}), ArchiveBusy);
            a.files.crashAt = step;
        };
        EXPECT_THROW(deleteFirst(a.archive), SimulatedCrash);
        EXPECT_TRUE(looked);
    }
    // Its lease has not run out: nobody may take its change back yet.
    EXPECT_THROW(b.archive.readConfigBytes(), ArchiveBusy);
    EXPECT_TRUE(arch.exists(QStringLiteral("verlindo.journal")) || arch.exists(QStringLiteral("verlindo.journal-ready")));
    // A minute and a half later by the other machine's clock.
    b.files.clockOffsetMs = 90000;
    EXPECT_TRUE(readWhole(b.archive));
    EXPECT_FALSE(arch.exists(QStringLiteral("verlindo.journal")));
    EXPECT_FALSE(arch.exists(QStringLiteral("verlindo.writer")));
    const QMap<QString, QByteArray> files = arch.files();
    EXPECT_TRUE(files.value(QStringLiteral("config.ini")) == "[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\n"
                || files.value(QStringLiteral("config.ini")) == "[TITOLI-CD]\r\ncd1=Due\r\ncd2=Tre\r\n");
}

// On the maker's own machine, a crash is recovered as soon as its process
// is no longer running, lease or not.
TEST_F(SharedArchive, OnTheMakersMachineACrashIsRecoveredAtOnce)
{
    Machine b(arch, "pc-soggiorno");
    {
        Machine a(arch, "pc-soggiorno");
        a.files.crashAt = 8;
        EXPECT_THROW(deleteFirst(a.archive), SimulatedCrash);
    }
    EXPECT_TRUE(readWhole(b.archive));
    EXPECT_FALSE(arch.exists(QStringLiteral("verlindo.writer")));
}

// A writer paused longer than its lease, whose writer file another machine
// cleared meanwhile, makes nothing more of its change.
TEST_F(SharedArchive, AWriterThatLostItsHoldMakesNothing)
{
    Machine a(arch, "pc-soggiorno");
    Machine b(arch, "pc-studio");
    b.files.clockOffsetMs = 90000; // a's lease is over by b's clock
    const QMap<QString, QByteArray> before = arch.files();
    {
        ArchiveChange change(a.archive);
        change.putConfig(QByteArray("[TITOLI-CD]\r\n"));
        change.remove(arch.paths().cdFile(1));
        editConfig(b.archive, [](SnapshotIni &ini) { ini.writeString("B", "k", "v"); });
        EXPECT_THROW(change.commit(), FileError);
    }
    EXPECT_TRUE(arch.config().contains("[B]"));
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_1.dat")), before.value(QStringLiteral("data/cdfile_1.dat")));
}

} // namespace
