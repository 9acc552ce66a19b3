// The archive's lock file: whatever stands at its name, a reader and a
// writer get a clear answer within a second, and never read or write
// unlocked while a writer may hold the archive.

#include "platform/fake/FakeHostFiles.h"
#include "store/Archive.h"
#include "store/IniFile.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempArchive.h"

#include <QElapsedTimer>
#include <QFile>

#include <gmock/gmock.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// What a reader and a writer are told, and how long it took them.
struct Answers {
    QString reader;
    QString writer;
    qint64 slowestMs = 0;
};

Answers askBoth(const ArchivePaths &paths, IHostFiles &files)
{
    Answers answers;
    Archive archive(paths, files, 5000ms);
    QElapsedTimer timer;
    for (QString *answer : {&answers.reader, &answers.writer}) {
        timer.start();
        try {
            if (answer == &answers.reader)
                archive.readConfigBytes();
            else
                editConfig(archive, [](SnapshotIni &ini) { ini.writeString("A", "k", "v"); });
            *answer = QStringLiteral("(no error)");
        } catch (const FileError &e) {
            *answer = e.message();
        }
        answers.slowestMs = std::max(answers.slowestMs, timer.elapsed());
    }
    return answers;
}

class LockFile : public ::testing::Test {
protected:
    LockFile() { arch.writeConfig("[A]\r\n"); }

    QString lock() const { return arch.paths().lockFile(); }

    TempArchive arch;
};

TEST_F(LockFile, AFifoAFolderOrALinkInItsPlaceIsToldAndNeverWaitedOn)
{
    struct InThePlace {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *told;
    };
    const InThePlace cases[] = {
        {"a FIFO nobody writes", [](const QString &path) { return makeFifo(path) && ::chmod(QFile::encodeName(path), 0400) == 0; },
         "non è un file"},
        {"a folder", [](const QString &path) { return ::mkdir(QFile::encodeName(path), 0755) == 0; }, "non è un file"},
        {"a link to a file", [this](const QString &path) {
             arch.writeFile(QStringLiteral("altrove"), "");
             return QFile::link(arch.path(QStringLiteral("altrove")), path);
         },
         "collegamento simbolico"},
    };
    for (const InThePlace &kind : cases) {
        QFile::remove(lock());
        ::rmdir(QFile::encodeName(lock()));
        ASSERT_TRUE(kind.make(lock())) << kind.what;
        SystemHostFiles files;
        const Answers answers = askBoth(arch.paths(), files);
        EXPECT_THAT(answers.reader.toStdString(), HasSubstr(kind.told)) << kind.what;
        EXPECT_THAT(answers.writer.toStdString(), HasSubstr(kind.told)) << kind.what;
        EXPECT_THAT(answers.writer.toStdString(), HasSubstr("nulla è stato scritto")) << kind.what;
        EXPECT_LT(answers.slowestMs, 1000) << kind.what;
        EXPECT_EQ(arch.config(), "[A]\r\n") << kind.what;
    }
}

// Another user's lock file that this one may not open, and a file system
// that keeps no locks: nobody reads or writes unlocked.
TEST_F(LockFile, ALockFileThatCannotBeUsedIsToldToReadersAndWriters)
{
    struct Refusal {
        std::optional<LockOpening::Problem> opening;
        std::optional<IHostLock::Outcome> taking;
        const char *told;
    };
    const Refusal refusals[] = {
        {LockOpening::Problem::Denied, std::nullopt, "è di un altro utente"},
        {std::nullopt, IHostLock::Outcome::Unsupported, "non permette di bloccare i file"},
    };
    for (const Refusal &refusal : refusals) {
        FakeHostFiles files;
        files.lockOpening = refusal.opening;
        files.lockOpeningError = EACCES;
        files.lockTake = refusal.taking;
        const Answers answers = askBoth(arch.paths(), files);
        EXPECT_THAT(answers.reader.toStdString(), HasSubstr(refusal.told));
        EXPECT_THAT(answers.writer.toStdString(), HasSubstr(refusal.told));
        EXPECT_LT(answers.slowestMs, 1000);
        EXPECT_EQ(arch.config(), "[A]\r\n");
    }
}

// A read-only disc or share where no lock file can be made: reading works,
// a change says the archive cannot be written.
TEST_F(LockFile, WhereNoneCanBeMadeReadersReadAndWritersAreTold)
{
    FakeHostFiles files;
    files.lockOpening = LockOpening::Problem::NoFile;
    files.lockOpeningError = EROFS;
    const Answers answers = askBoth(arch.paths(), files);
    EXPECT_EQ(answers.reader, QStringLiteral("(no error)"));
    EXPECT_THAT(answers.writer.toStdString(), HasSubstr("si può leggere ma non modificare"));
    EXPECT_EQ(arch.config(), "[A]\r\n");
}

// Made so that every user who may write the folder can open it, whatever
// the umask of the one who made it.
TEST_F(LockFile, IsMadeOpenToEveryoneWhoMayWriteTheFolder)
{
    ASSERT_EQ(::chmod(QFile::encodeName(arch.root()), 02775), 0);
    const mode_t umask = ::umask(077);
    arch.archive().readConfigBytes();
    ::umask(umask);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(lock()), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0664u);
}

// The busy message says whether the other program reads or writes.
TEST_F(LockFile, TheBusyMessageTellsAReaderFromAWriter)
{
    SystemHostFiles files;
    Archive first(arch.paths(), files, 100ms);
    Archive second(arch.paths(), files, 100ms);
    {
        const ArchiveLock reading(first, IHostLock::Mode::Shared);
        EXPECT_EQ(second.readConfigBytes(), "[A]\r\n") << "a reader waits for a reader";
        try {
            editConfig(second, [](SnapshotIni &ini) { ini.writeString("A", "k", "v"); });
            ADD_FAILURE() << "no error";
        } catch (const ArchiveBusy &e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr("che lo sta leggendo"));
            EXPECT_THAT(e.message().toStdString(), HasSubstr("nulla è stato scritto"));
        }
    }
    {
        const ArchiveChange writing(first);
        try {
            second.readConfigBytes();
            ADD_FAILURE() << "no error";
        } catch (const ArchiveBusy &e) {
            EXPECT_THAT(e.message().toStdString(), HasSubstr("che lo sta modificando (processo "));
            EXPECT_THAT(e.message().toStdString(), HasSubstr("nulla è stato letto né scritto"));
        }
    }
}

} // namespace
