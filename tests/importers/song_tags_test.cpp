// The songs' tags kept over the changes of a list: the auto-scan folder's,
// read again only for the files that changed; the single songs', kept by
// path as songs come and go; a playlist's, read for the songs it names.

#include "catalogue/ArchiveLoad.h"
#include "importers/FolderTags.h"
#include "importers/PlaylistImport.h"
#include "importers/SingleSongs.h"
#include "importers/SongTagsRead.h"
#include "importers/UnreadableSongs.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeTagReader.h"
#include "store/Archive.h"
#include "store/SingleSongFiles.h"
#include "store/TagFile.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

SongTags byArtist(const char *artist)
{
    SongTags tags;
    tags.artist = QString::fromUtf8(artist);
    tags.seconds = 100;
    return tags;
}

// An archive whose C: drive is the folder "disk" of the temporary folder,
// scanning C:\Scaricati at every load.
class SongTagsTest : public ::testing::Test {
protected:
    SongTagsTest()
        : mapping(drives)
    {
        arch.makeFolder(QStringLiteral("data"));
        arch.makeFolder(QStringLiteral("disk/Scaricati"));
        drives.setDrives({Drive{QLatin1Char('C'), arch.path(QStringLiteral("disk")), QString(), false}});
        arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\n"
                         "Autofolderpath=C:\\Scaricati\r\nFoldtitle=Download\r\n");
    }

    QByteArray song(const char *name) const
    {
        return arch.path(QStringLiteral("disk/Scaricati/") + QLatin1String(name)).toUtf8();
    }
    void addSong(const char *name, const char *artist)
    {
        arch.writeFile(QStringLiteral("disk/Scaricati/") + QLatin1String(name), "");
        reader.setTags(song(name), byArtist(artist));
    }

    // A load, then the folder's tag check as the commands run it; the paths
    // it read.
    QList<QByteArray> loadAndCheck()
    {
        reader.reads.clear();
        loaded = loadArchive(arch.archive(), mapping);
        importers::updateFolderTags(arch.archive(), mapping, reader, loaded.catalogue.get());
        return reader.reads;
    }

    QStringList artists() const
    {
        QStringList out;
        for (std::size_t i = 0; i < loaded.catalogue->allCount(); ++i)
            out << loaded.catalogue->path(i).section(u'\\', -1) + u'=' + loaded.catalogue->tags(i).artist;
        return out;
    }

    TempArchive arch;
    FakeDriveTable drives;
    PathMapping mapping;
    FakeTagReader reader;
    LoadedArchive loaded;
};

TEST_F(SongTagsTest, AutoScanReadsOnlyTheFilesNewOrChangedSinceTheirTagsWereRead)
{
    addSong("a.mp3", "Uno");
    addSong("b.mp3", "Due");
    EXPECT_THAT(loadAndCheck(), ElementsAre(song("a.mp3"), song("b.mp3")));
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno", "b.mp3=Due"));
    EXPECT_TRUE(arch.exists(QStringLiteral("tags/autfold.tags")));
    EXPECT_TRUE(arch.exists(QStringLiteral("tags/autfold.seen")));

    // Nothing changed: nothing is read, and the load alone gives the tags.
    EXPECT_THAT(loadAndCheck(), IsEmpty());
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno", "b.mp3=Due"));

    // A song added, one changed (a new stamp), one gone: the new and the
    // changed are read, the unchanged keeps its tags by path.
    addSong("c.mp3", "Tre");
    reader.setTags(song("a.mp3"), byArtist("Uno bis"));
    reader.setStamp(song("a.mp3"), FileStamp{1, 2});
    ASSERT_TRUE(QFile::remove(QString::fromUtf8(song("b.mp3"))));
    addSong("a0.mp3", "Zero");
    EXPECT_THAT(loadAndCheck(), ElementsAre(song("a.mp3"), song("a0.mp3"), song("c.mp3")));
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno bis", "a0.mp3=Zero", "c.mp3=Tre"));

    // A file whose stamp stayed is not read, even with other tags now.
    reader.setTags(song("c.mp3"), byArtist("Tre bis"));
    EXPECT_THAT(loadAndCheck(), IsEmpty());
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno bis", "a0.mp3=Zero", "c.mp3=Tre"));
}

TEST_F(SongTagsTest, AutoScanTagsThatNoLongerFitTheListAreReadAgain)
{
    addSong("a.mp3", "Uno");
    loadAndCheck();
    // The folder's list written by another program in between: the next
    // scan finds the same songs, and their tags and stamps fit them again.
    arch.writeData(QStringLiteral("autfold.dat"), "C:\\Scaricati\\a.mp3\r\nC:\\Scaricati\\x.mp3\r\n");
    EXPECT_THAT(loadAndCheck(), IsEmpty());
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno"));

    // A tag file of other songs, then damaged stamps: every song is read again.
    arch.writeFile(QStringLiteral("tags/autfold.tags"), tagfile::format("C:\\x.mp3\r\n", {byArtist("X")}));
    EXPECT_THAT(loadAndCheck(), ElementsAre(song("a.mp3")));
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno"));
    arch.writeFile(QStringLiteral("tags/autfold.seen"), "random\x01bytes");
    EXPECT_THAT(loadAndCheck(), ElementsAre(song("a.mp3")));
}

TEST_F(SongTagsTest, AutoScanCheckStoresNothingWhenTheFolderWasScannedMeanwhile)
{
    addSong("a.mp3", "Uno");
    loadArchive(arch.archive(), mapping);
    importers::FolderTagCheck check = importers::FolderTagCheck::begin(arch.archive(), mapping);
    ASSERT_TRUE(check.run(reader));
    ASSERT_TRUE(check.changed());
    addSong("b.mp3", "Due");
    loaded = loadArchive(arch.archive(), mapping); // another scan, another list
    EXPECT_FALSE(check.store(arch.archive()));
    EXPECT_FALSE(arch.exists(QStringLiteral("tags/autfold.tags")));
    EXPECT_FALSE(check.applyTo(*loaded.catalogue));

    // Stopped: nothing counts as changed.
    importers::FolderTagCheck stopped = importers::FolderTagCheck::begin(arch.archive(), mapping);
    EXPECT_FALSE(stopped.run(reader, [](std::size_t, std::size_t) { return false; }));
    EXPECT_FALSE(stopped.store(arch.archive()));
    reader.reads.clear();
    EXPECT_FALSE(stopped.run(reader, {}, [] { return true; })); // stopped while the files are looked at
    EXPECT_THAT(reader.reads, IsEmpty());
    EXPECT_FALSE(stopped.changed());
}

TEST_F(SongTagsTest, SingleSongsKeepTheirTagsByPathAsSongsComeAndGo)
{
    Archive &archive = arch.archive();
    const QStringList patterns{QStringLiteral("*.mp3")};
    ASSERT_EQ(singlesongs::addSong(archive, patterns, "C:\\a.mp3", "A", byArtist("Uno")).line, 1);
    ASSERT_EQ(singlesongs::addSong(archive, patterns, "C:\\b.mp3", "B").line, 2); // no tags read
    ASSERT_EQ(singlesongs::addSong(archive, patterns, "C:\\c.mp3", "C", byArtist("Tre")).line, 3);
    auto stored = [&] {
        QStringList out;
        const QByteArray list = arch.data(QStringLiteral("filelist.dat"));
        const auto lines = tagfile::parse(arch.file(QStringLiteral("tags/filelist.tags")), list);
        if (lines) {
            for (const SongTags &t : *lines)
                out << t.artist;
        }
        return out;
    };
    EXPECT_THAT(stored(), ElementsAre("Uno", "", "Tre"));

    // The list written again without its first song, as the editor of the
    // single songs writes it: the others keep their tags.
    {
        ArchiveChange change(archive);
        singlesongfiles::put(change, {"B\r\nC\r\n"}, {"C:\\b.mp3\r\nC:\\c.mp3\r\n"}, false);
        change.commit();
    }
    EXPECT_THAT(stored(), ElementsAre("", "Tre"));
}

TEST_F(SongTagsTest, PlaylistImportStoresTheTagsReadForItsLines)
{
    arch.writeFile(QStringLiteral("disk/lista.m3u"), "#EXTM3U\r\nC:\\x.mp3\r\nrelativa.mp3\r\n");
    QByteArray given;
    const int number = importers::importPlaylist(arch.archive(), arch.path(QStringLiteral("disk/lista.m3u")),
                                                 QStringLiteral("C:\\lista.m3u"), QStringLiteral("Lista"),
                                                 [&](const QByteArray &listBytes) {
        given = listBytes;
        // The songs the playlist names on this machine; a relative one names no place.
        EXPECT_THAT(importers::hostPathsOf(mapping, listBytes, CollectionKind::Playlist, QChar()),
                    ElementsAre(QByteArray(), arch.path(QStringLiteral("disk/x.mp3")).toUtf8(), QByteArray()));
        return std::vector<SongTags>{SongTags(), byArtist("Ics"), SongTags()};
    });
    ASSERT_EQ(number, 1);
    EXPECT_EQ(given, "#EXTM3U\r\nC:\\x.mp3\r\nrelativa.mp3\r\n");
    EXPECT_EQ(arch.file(QStringLiteral("tags/plfile_1.tags")).split('\n').mid(1),
              QList<QByteArray>({"", "Ics\t\t\t\t\t\t100\t", "", ""}));
}

// A file that crashed or stalled the reader is read once: it is remembered
// beside the archive and skipped from then on, until the list is forgotten.
TEST_F(SongTagsTest, FilesThatFailedTheReaderAreRememberedAndSkipped)
{
    addSong("a.mp3", "Uno");
    addSong("bad.mp3", "Mai");
    reader.setResult(song("bad.mp3"), TagReadResult::Failed);
    EXPECT_THAT(loadAndCheck(), ElementsAre(song("a.mp3"), song("bad.mp3")));
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno", "bad.mp3="));
    EXPECT_EQ(importers::UnreadableSongs::of(arch.archive()).size(), 1u);

    // Changed since: it would be read again, but is skipped.
    reader.setStamp(song("bad.mp3"), FileStamp{7, 7});
    EXPECT_THAT(loadAndCheck(), IsEmpty());
    std::vector<SongTags> tags;
    const importers::TagReadReport report =
        importers::readSongTagsFor(arch.archive(), reader, {song("bad.mp3"), song("a.mp3")}, tags);
    EXPECT_EQ(report.skipped, 1u);
    EXPECT_THAT(reader.reads, ElementsAre(song("a.mp3")));
    EXPECT_EQ(importers::tagReadNotes(report), "1 file saltati perché avevano già bloccato il lettore di tag.");

    // Forgotten: read again.
    EXPECT_EQ(importers::UnreadableSongs::forget(arch.archive()), 1u);
    reader.setResult(song("bad.mp3"), TagReadResult::Read);
    reader.setStamp(song("bad.mp3"), FileStamp{8, 8});
    EXPECT_THAT(loadAndCheck(), ElementsAre(song("bad.mp3")));
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno", "bad.mp3=Mai"));
}

// A reader that cannot run never wipes: the folder's songs keep their
// stored tags, a new file is not marked as read, and a collection's tags
// are left as they were.
TEST_F(SongTagsTest, AReaderThatCannotRunLeavesEveryStoredTag)
{
    addSong("a.mp3", "Uno");
    loadAndCheck();
    const QByteArray tags = arch.file(QStringLiteral("tags/autfold.tags"));
    const QByteArray stamps = arch.file(QStringLiteral("tags/autfold.seen"));

    reader.setNoReader();
    reader.setStamp(song("a.mp3"), FileStamp{1, 2}); // changed: to be read again
    addSong("b.mp3", "Due");
    loadAndCheck();
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno", "b.mp3="));
    importers::FolderTagCheck check = importers::FolderTagCheck::begin(arch.archive(), mapping);
    ASSERT_TRUE(check.run(reader));
    EXPECT_FALSE(check.changed());
    EXPECT_EQ(check.report().noReader, "il lettore di tag non c'è");
    EXPECT_EQ(arch.file(QStringLiteral("tags/autfold.tags")).split('\n').value(1), tags.split('\n').value(1));

    reader.setNoReader(false);
    EXPECT_THAT(loadAndCheck(), ElementsAre(song("a.mp3"), song("b.mp3")));
    EXPECT_THAT(artists(), ElementsAre("a.mp3=Uno", "b.mp3=Due"));
    EXPECT_NE(arch.file(QStringLiteral("tags/autfold.seen")), stamps);

    // A collection's tags read again without a reader: nothing stored.
    arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=Lista\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Scaricati\\a.mp3\r\n");
    ASSERT_FALSE(importers::rereadTags(arch.archive(), mapping, reader, CollectionKind::Playlist, 1, QChar()).stopped);
    const QByteArray kept = arch.file(QStringLiteral("tags/plfile_1.tags"));
    reader.setNoReader();
    const importers::TagReadOutcome outcome =
        importers::rereadTags(arch.archive(), mapping, reader, CollectionKind::Playlist, 1, QChar());
    EXPECT_FALSE(outcome.report.noReader.isEmpty());
    EXPECT_EQ(arch.file(QStringLiteral("tags/plfile_1.tags")), kept);
}

// Lines that are no songs (a playlist's header, its remarks, empty lines)
// name no file to read, on a CD as anywhere.
TEST_F(SongTagsTest, LinesThatAreNoSongsNameNoFile)
{
    const QByteArray list = "#EXTM3U\r\n\r\n#EXTINF:10,Uno\r\nScaricati\\a.mp3\r\n";
    EXPECT_THAT(importers::hostPathsOf(mapping, list, CollectionKind::Cd, QLatin1Char('C')),
                ElementsAre(QByteArray(), QByteArray(), QByteArray(), song("a.mp3")));
}

} // namespace
