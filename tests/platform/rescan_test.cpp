#include "platform/ContentHash.h"
#include "platform/FindFile.h"
#include "platform/FolderRecord.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "tests/platform/TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;
constexpr std::int64_t kHourNs = 3600 * kSecondNs;

std::int64_t wallClockNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * kSecondNs + now.tv_nsec;
}

std::int64_t nanoseconds(const timespec &time)
{
    return std::int64_t(time.tv_sec) * kSecondNs + time.tv_nsec;
}

FolderState stateOf(const QString &path)
{
    struct stat info{};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << qPrintable(path);
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

// The record with the folders `edit` returns true for rewritten as it
// changed them, their entries kept.
QByteArray rewriteRecord(const QByteArray &bytes,
                         const std::function<bool(const QString &path, FolderState &, std::int64_t &readAt)> &edit)
{
    const FolderRecord record = FolderRecord::parse(bytes);
    EXPECT_FALSE(record.isEmpty());
    FolderRecordWriter writer(record.key());
    for (const FolderRecord::Folder &folder : record.folders()) {
        FolderState state = folder.state;
        std::int64_t readAt = folder.readAtNs;
        if (!edit(QString::fromUtf8(folder.path.data(), qsizetype(folder.path.size())), state, readAt)) {
            writer.copyFolder(folder);
            continue;
        }
        writer.beginFolder(folder.path, state, readAt);
        FolderRecord::forEachEntry(folder, [&](const char *name, std::size_t size, bool isFolder) {
            writer.addEntry(name, size, isFolder);
        });
    }
    return writer.finish(record.listSize(), record.listHash());
}

// The record's hash made right again after its body was edited by hand.
QByteArray rehashed(QByteArray bytes)
{
    const std::uint64_t hash = ContentHash::of(bytes.constData() + 24, std::size_t(bytes.size() - 24));
    for (int i = 0; i < 8; ++i)
        bytes[16 + i] = char(hash >> (8 * i));
    return bytes;
}

const QString kAlbum = QStringLiteral("Rock/Artista/Album");
const std::string kLongName(200, 'p');
constexpr int kDeepLevels = 25; // 25 names of 200 bytes: deeper than a path reaches

// Calls each(fd) for Musica/Profonda and every folder of its chain, each
// level a folder named kLongName inside the last.
void forEachDeepLevel(const QString &top, const std::function<void(int)> &each)
{
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level <= kDeepLevels && fd >= 0; ++level) {
        each(fd);
        ::mkdirat(fd, kLongName.c_str(), 0755);
        const int below = ::openat(fd, kLongName.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = below;
    }
    if (fd >= 0)
        ::close(fd);
}

// Removes `name` in the folder `parentFd` and all below it, by folder
// handles, so that no path grows too long for the system.
void removeBelow(int parentFd, const char *name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
        if (DIR *dir = ::fdopendir(fd)) {
            std::vector<std::pair<std::string, bool>> entries;
            while (const dirent *entry = ::readdir(dir)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != "..")
                    entries.emplace_back(entryName, entry->d_type == DT_DIR);
            }
            for (const auto &[entryName, isFolder] : entries) {
                if (isFolder)
                    removeBelow(::dirfd(dir), entryName.c_str());
                else
                    ::unlinkat(::dirfd(dir), entryName.c_str(), 0);
            }
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(parentFd, name, AT_REMOVEDIR);
}

void touchAt(int fd, const char *name)
{
    ::close(::openat(fd, name, O_WRONLY | O_CREAT, 0644));
}

// C:\Musica: songs and other files at several depths, an empty folder, a
// link to a song outside it, a link that loops back to its own parent, and a
// chain of folders deeper than a path reaches, a song at every level.
class RescanFixture {
public:
    RescanFixture()
    {
        for (const char *file : {"Musica/a.mp3", "Musica/B.MP3", "Musica/c.wma", "Musica/nota.txt",
                                 "Musica/Rock/r.mp3", "Musica/Rock/Artista/Album/01.mp3",
                                 "Musica/Rock/Artista/Album/02.mp3", "Musica/Rock/Artista/Album/copertina.jpg",
                                 "Musica/Rock/Artista/Album/CD2/03.mp3", "Musica/Jazz/j.mp3",
                                 "Musica/Jazz/Live/l.wma", "Fuori/f.mp3", "Fuori/Extra/e.mp3", "Altro/Album/x.mp3"})
            tree.writeFile(QString::fromUtf8(file));
        tree.makeFolder(QStringLiteral("Musica/Vuota"));
        tree.makeFolder(QStringLiteral("Musica/Profonda"));
        forEachDeepLevel(musica(QStringLiteral("Profonda")), [](int fd) { touchAt(fd, "s.mp3"); });
        QFile::link(tree.path(QStringLiteral("Fuori/f.mp3")), musica(QStringLiteral("Jazz/collegata.mp3")));
        QFile::link(QStringLiteral(".."), musica(QStringLiteral("Rock/giro")));
        drives.setDrives({FakeDriveTable::folderDrive('C', tree.root())});
    }

    ~RescanFixture()
    {
        QFile::setPermissions(musica(kAlbum), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        removeBelow(AT_FDCWD, QFile::encodeName(musica(QStringLiteral("Profonda"))).constData());
    }
    RescanFixture(const RescanFixture &) = delete;
    RescanFixture &operator=(const RescanFixture &) = delete;

    QByteArray fullScan() const { return findFilesAsListFile(mapping, kFolder, patterns, recurse); }

    // A scan at `clockNs` from `record`, the archive keeping `lastList`;
    // `memory` holds what it left.
    QByteArray rescan(const QByteArray &record, std::int64_t clockNs, const QByteArray &lastList = {})
    {
        memory = ScanMemory();
        memory.previous = record;
        memory.lastList = lastList;
        memory.clockNs = clockNs;
        return findFilesAsListFile(mapping, kFolder, patterns, recurse, &memory);
    }

    // The record of a scan an hour from now, when every folder has long
    // settled; `settledList` is the list it gave.
    QByteArray settledRecord()
    {
        settledList = rescan(QByteArray(), start + kHourNs);
        EXPECT_EQ(settledList, fullScan());
        EXPECT_EQ(memory.foldersRead, memory.folders);
        EXPECT_FALSE(memory.listAsBefore);
        return memory.next;
    }

    QString musica(const QString &relative) const { return tree.path(QStringLiteral("Musica/") + relative); }

    void rename(const QString &from, const QString &to) const
    {
        ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0)
            << qPrintable(from);
    }

    void removeFolder(const QString &path) const { ASSERT_TRUE(QDir(path).removeRecursively()) << qPrintable(path); }

    // The record's folders `paths` made to stand as they stand now, as if
    // their change had left their times alone (a file system that keeps
    // coarse times, or one that says nothing), read `readAfterChange` after
    // their last change, on a disk `deviceShift` apart.
    QByteArray claimUnchanged(const QByteArray &record, const QStringList &paths, std::int64_t readAfterChange,
                              std::uint64_t deviceShift = 0) const
    {
        return rewriteRecord(record, [&](const QString &path, FolderState &state, std::int64_t &readAt) {
            if (!paths.contains(path))
                return false;
            state = stateOf(musica(path));
            readAt = std::max(state.modifiedNs, state.changedNs) + readAfterChange;
            state.device += deviceShift;
            return true;
        });
    }

    const QString kFolder = QStringLiteral("C:\\Musica");
    QStringList patterns{QStringLiteral("*.mp3"), QStringLiteral("*.wma")};
    bool recurse = true;
    TempTree tree;
    FakeDriveTable drives;
    PathMapping mapping{drives};
    ScanMemory memory;
    QByteArray settledList;
    const std::int64_t start = wallClockNs();
};

class Rescan : public ::testing::Test, public RescanFixture {};

TEST_F(Rescan, NothingChangedReadsOnlyTheFoldersWithLinksAndKeepsTheRecord)
{
    const QByteArray record = settledRecord();
    const std::size_t folders = memory.folders;
    EXPECT_EQ(rescan(record, start + 2 * kHourNs), fullScan());
    // What a link leads to may change with no change to its folder: Jazz and
    // Rock are read every time.
    EXPECT_EQ(memory.foldersRead, 2u);
    EXPECT_EQ(memory.folders, folders);
    EXPECT_EQ(memory.next, record);
    EXPECT_FALSE(memory.listAsBefore); // no list kept to give back

    // With the list the archive kept from that scan, that list is given back
    // as it is; with any other, the list is made from the folders.
    EXPECT_EQ(rescan(record, start + 2 * kHourNs, settledList), settledList);
    EXPECT_TRUE(memory.listAsBefore);
    EXPECT_EQ(memory.next, record);
    for (const QByteArray &kept : {settledList.chopped(2), QByteArray(settledList).replace("a.mp3", "A.mp3"), QByteArray()}) {
        EXPECT_EQ(rescan(record, start + 2 * kHourNs, kept), fullScan());
        EXPECT_FALSE(memory.listAsBefore);
        EXPECT_EQ(memory.next, record);
    }
}

// The edits the table below makes to a record work: a record that claims a
// changed folder unchanged, settled and read long ago, on the same disk, is
// trusted, and the scan then gives the old list. Every case that edits the
// record relies on this to show that the scan saw through the edit.
TEST_F(Rescan, ARecordThatStandsIsTrustedEvenWhenItIsWrong)
{
    const QByteArray before = fullScan();
    const QByteArray record = settledRecord();
    tree.writeFile(QStringLiteral("Musica/") + kAlbum + QStringLiteral("/04.mp3"));
    ASSERT_NE(fullScan(), before);
    EXPECT_EQ(rescan(claimUnchanged(record, {kAlbum}, kHourNs), start + 3 * kHourNs), before);
}

// A change made a second after a folder was read again, too soon for its
// record to be trusted: the folder is read at every scan until it settles,
// and the record is not written again for it meanwhile.
TEST_F(Rescan, AFolderReadTooSoonAfterItsChangeIsReadAgainWithoutANewRecord)
{
    const QByteArray unsettled = (rescan(QByteArray(), wallClockNs()), memory.next);
    rescan(unsettled, wallClockNs() + kSecondNs);
    EXPECT_EQ(memory.foldersRead, memory.folders);
    EXPECT_EQ(memory.next, unsettled);
    // An hour later the folders have settled: the record takes the new time
    // of their reading once, and the scan after that trusts it.
    const QByteArray settled = (rescan(unsettled, start + kHourNs), memory.next);
    EXPECT_NE(settled, unsettled);
    EXPECT_EQ(rescan(settled, start + 2 * kHourNs), fullScan());
    EXPECT_EQ(memory.foldersRead, 2u);
}

// A song added to a folder just before a load: the scan reads that folder
// and gives the new list, but keeps the record it had, since the next scan
// reads that folder again whichever record it finds; once the folder has
// settled, the scan that reads it writes it into the record.
TEST_F(Rescan, AChangeTooRecentToTrustKeepsTheRecordAsItWas)
{
    const QByteArray record = settledRecord();
    tree.writeFile(QStringLiteral("Musica/") + kAlbum + QStringLiteral("/04.mp3"));
    // Changed at the moment of the scan, which comes after the record's.
    const std::int64_t scanAt = start + 2 * kHourNs;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(scanAt / kSecondNs), long(scanAt % kSecondNs)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(musica(kAlbum)).constData(), times, 0), 0);

    EXPECT_EQ(rescan(record, scanAt, settledList), fullScan());
    EXPECT_EQ(memory.foldersRead, 3u); // the album and the two folders with links
    EXPECT_EQ(memory.next, record);

    const QByteArray settled = (rescan(record, scanAt + kHourNs, settledList), memory.next);
    EXPECT_EQ(memory.foldersRead, 3u);
    EXPECT_NE(settled, record);
    EXPECT_EQ(rescan(settled, scanAt + 2 * kHourNs), fullScan());
    EXPECT_EQ(memory.foldersRead, 2u);
}

struct Change {
    const char *name;
    std::function<void(RescanFixture &)> change;
    // The record as the scan after the change finds it.
    std::function<QByteArray(RescanFixture &, const QByteArray &record)> edit = {};
    std::int64_t clockAfterStart = 2 * kHourNs;
};

void PrintTo(const Change &c, std::ostream *os)
{
    *os << c.name;
}

std::vector<Change> changes()
{
    const auto addToAlbum = [](RescanFixture &f) { f.tree.writeFile(QStringLiteral("Musica/Rock/Artista/Album/04.mp3")); };
    return {
        {"file added in a deep folder", [](RescanFixture &f) { f.tree.writeFile(QStringLiteral("Musica/Rock/Artista/Album/CD2/00.mp3")); }},
        {"file removed from a deep folder",
         [](RescanFixture &f) { QFile::remove(f.musica(QStringLiteral("Rock/Artista/Album/CD2/03.mp3"))); }},
        {"file renamed in a deep folder",
         [](RescanFixture &f) { f.rename(f.musica(kAlbum + "/02.mp3"), f.musica(kAlbum + "/00 prima.mp3")); }},
        {"song renamed to another pattern",
         [](RescanFixture &f) { f.rename(f.musica(kAlbum + "/01.mp3"), f.musica(kAlbum + "/01.wma")); }},
        {"folder added", [](RescanFixture &f) { f.tree.writeFile(QStringLiteral("Musica/Rock/Nuova/Dentro/n.mp3")); }},
        {"folder removed", [](RescanFixture &f) { f.removeFolder(f.musica(QStringLiteral("Jazz"))); }},
        {"folder renamed",
         [](RescanFixture &f) { f.rename(f.musica(QStringLiteral("Jazz")), f.musica(QStringLiteral("Blues"))); }},
        {"folder moved out",
         [](RescanFixture &f) { f.rename(f.musica(kAlbum), f.tree.path(QStringLiteral("Fuori/Album"))); }},
        {"folder moved in",
         [](RescanFixture &f) { f.rename(f.tree.path(QStringLiteral("Fuori/Extra")), f.musica(QStringLiteral("Extra"))); }},
        {"folder moved in where one of its name was, its parent claimed unchanged",
         [](RescanFixture &f) {
             f.removeFolder(f.musica(kAlbum));
             f.rename(f.tree.path(QStringLiteral("Altro/Album")), f.musica(kAlbum));
         },
         [](RescanFixture &f, const QByteArray &record) {
             return f.claimUnchanged(record, {QStringLiteral("Rock/Artista")}, kHourNs);
         }},
        {"folder's time set back after a song was added",
         [](RescanFixture &f) {
             const FolderState before = stateOf(f.musica(kAlbum));
             f.tree.writeFile(QStringLiteral("Musica/Rock/Artista/Album/04.mp3"));
             const timespec times[2] = {{0, UTIME_OMIT},
                                        {time_t(before.modifiedNs / kSecondNs), long(before.modifiedNs % kSecondNs)}};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(f.musica(kAlbum)).constData(), times, 0), 0);
         }},
        {"change within the time resolution of the folder's reading", addToAlbum,
         [](RescanFixture &f, const QByteArray &record) { return f.claimUnchanged(record, {kAlbum}, kSecondNs); }},
        {"clock set back since the reading", addToAlbum,
         [](RescanFixture &f, const QByteArray &record) { return f.claimUnchanged(record, {kAlbum}, 3 * kHourNs); }},
        {"another disk mounted in its place", addToAlbum,
         [](RescanFixture &f, const QByteArray &record) { return f.claimUnchanged(record, {kAlbum}, kHourNs, 1); }},
        {"record damaged", addToAlbum,
         [](RescanFixture &f, const QByteArray &record) {
             QByteArray damaged = f.claimUnchanged(record, {kAlbum}, kHourNs);
             damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x20);
             return damaged;
         }},
        {"record truncated", addToAlbum,
         [](RescanFixture &f, const QByteArray &record) {
             return f.claimUnchanged(record, {kAlbum}, kHourNs).chopped(7);
         }},
        {"record missing", addToAlbum, [](RescanFixture &, const QByteArray &) { return QByteArray(); }},
        {"record of another folder planted", addToAlbum,
         [](RescanFixture &f, const QByteArray &) {
             ScanMemory other;
             other.clockNs = f.start + kHourNs;
             findFilesAsListFile(f.mapping, QStringLiteral("C:\\Fuori"), f.patterns, true, &other);
             return other.next;
         }},
        {"record planted with a name no folder holds", [](RescanFixture &) {},
         [](RescanFixture &f, const QByteArray &record) {
             FolderRecordWriter writer(FolderRecord::parse(record).key());
             writer.beginFolder("", stateOf(f.musica(QString())), f.start + kHourNs);
             const std::string name = "../../segreto.mp3";
             writer.addEntry(name.data(), name.size(), false);
             return writer.finish();
         }},
        {"record planted with an entry longer than the record", addToAlbum,
         [](RescanFixture &f, const QByteArray &record) {
             QByteArray planted = f.claimUnchanged(record, {kAlbum}, kHourNs);
             // The last entry's length, as large as it goes.
             const FolderRecord parsed = FolderRecord::parse(planted);
             const FolderRecord::Folder &last = parsed.folders().back();
             std::size_t lastEntry = 0;
             std::size_t at = 0;
             FolderRecord::forEachEntry(last, [&](const char *, std::size_t size, bool) {
                 lastEntry = at;
                 at += 5 + size;
             });
             const qsizetype lengthAt = qsizetype(last.entries.data() + lastEntry + 1 - planted.constData());
             for (int i = 0; i < 4; ++i)
                 planted[lengthAt + i] = '\xff';
             return rehashed(planted);
         }},
        {"patterns changed", [](RescanFixture &f) { f.patterns = {QStringLiteral("*.mp3"), QStringLiteral("*.ogg")}; }},
        {"patterns reordered", [](RescanFixture &f) { f.patterns = {QStringLiteral("*.wma"), QStringLiteral("*.mp3")}; }},
        {"recursion turned off", [](RescanFixture &f) { f.recurse = false; }},
        {"the song a link leads to removed", [](RescanFixture &f) { QFile::remove(f.tree.path(QStringLiteral("Fuori/f.mp3"))); }},
        {"folder made unreadable",
         [](RescanFixture &f) { QFile::setPermissions(f.musica(kAlbum), QFileDevice::WriteOwner); }},
        {"song added at every level of a chain deeper than a path reaches",
         [](RescanFixture &f) {
             forEachDeepLevel(f.musica(QStringLiteral("Profonda")), [](int fd) { touchAt(fd, "t.mp3"); });
         }},
        {"names with line breaks added",
         [](RescanFixture &f) {
             f.tree.writeFile(QStringLiteral("Musica/Rock/due\nrighe.mp3"));
             f.tree.writeFile(QStringLiteral("Musica/Rock/a\r\ncapo/x.mp3"));
         }},
    };
}

class RescanChange : public ::testing::TestWithParam<Change>, public RescanFixture {};

TEST_P(RescanChange, GivesWhatAFullScanGives)
{
    const Change &c = GetParam();
    const QByteArray record = settledRecord();
    c.change(*this);
    const QByteArray edited = c.edit ? c.edit(*this, record) : record;
    EXPECT_EQ(rescan(edited, start + c.clockAfterStart, settledList), fullScan());
    // The record it leaves gives the same list once more, with no change.
    const QByteArray next = memory.next;
    EXPECT_EQ(rescan(next, start + 4 * kHourNs), fullScan());
}

// A case's name as a test name: letters and digits, the rest '_'.
std::string caseName(const ::testing::TestParamInfo<Change> &info)
{
    std::string name;
    for (const char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Changes, RescanChange, ::testing::ValuesIn(changes()), caseName);

// ---- The record's format ----

TEST(FolderRecordFormat, KeepsAnyNameAndEveryField)
{
    const std::string_view key("chiave\0zero", 11);
    FolderRecordWriter writer(key);
    const FolderState state{1, 2, -3, 4};
    writer.beginFolder("", state, 5);
    writer.beginFolder("uno/due", FolderState{6, 7, 8, 9}, 10);
    const std::string names[] = {"due\nrighe.mp3", "ritorno\r.mp3", std::string("\xe9\xff", 2)};
    for (const std::string &name : names)
        writer.addEntry(name.data(), name.size(), &name == &names[1]);
    const FolderRecord record = FolderRecord::parse(writer.finish());
    ASSERT_EQ(record.folders().size(), 2u);
    EXPECT_EQ(record.key(), key);
    EXPECT_EQ(record.folders()[0].state, state);
    EXPECT_EQ(record.folders()[0].readAtNs, 5);
    EXPECT_TRUE(record.folders()[0].entries.empty());
    const FolderRecord::Folder *folder = record.find("uno/due");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->state, (FolderState{6, 7, 8, 9}));
    std::vector<std::pair<std::string, bool>> read;
    FolderRecord::forEachEntry(*folder, [&](const char *name, std::size_t size, bool isFolder) {
        read.emplace_back(std::string(name, size), isFolder);
    });
    EXPECT_EQ(read, (std::vector<std::pair<std::string, bool>>{{names[0], false}, {names[1], true}, {names[2], false}}));
    EXPECT_EQ(record.find("uno"), nullptr);
}

// Cut anywhere or with any byte changed, a record is refused whole.
TEST(FolderRecordFormat, RefusesEveryTruncationAndEveryChangedByte)
{
    FolderRecordWriter writer("chiave");
    writer.beginFolder("", FolderState{1, 2, 3, 4}, 5);
    writer.addEntry("a.mp3", 5, false);
    writer.addEntry("Sotto", 5, true);
    writer.beginFolder("Sotto", FolderState{1, 3, 3, 4}, 5);
    writer.addEntry("b.mp3", 5, false);
    const QByteArray bytes = writer.finish();
    ASSERT_FALSE(FolderRecord::parse(bytes).isEmpty());
    for (qsizetype size = 0; size < bytes.size(); ++size)
        EXPECT_TRUE(FolderRecord::parse(bytes.left(size)).isEmpty()) << size;
    EXPECT_TRUE(FolderRecord::parse(bytes + '\0').isEmpty());
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        for (const char bit : {'\x01', '\x80'}) {
            QByteArray changed = bytes;
            changed[at] = char(changed[at] ^ bit);
            EXPECT_TRUE(FolderRecord::parse(changed).isEmpty()) << at;
        }
    }
}

} // namespace
