// Every command that changes several files of the archive, stopped at each of
// its steps by a failure and by a crash: the archive is then wholly as before
// or wholly as after (tests/support/EveryStep.h).

#include "collections/CollectionEdit.h"
#include "collections/SingleSongList.h"
#include "importers/NewCollection.h"
#include "importers/PlaylistImport.h"
#include "importers/SingleSongs.h"
#include "platform/fake/FakeDialogs.h"
#include "store/ArchiveSetup.h"
#include "store/TagFile.h"
#include "tests/support/EveryStep.h"
#include "tests/support/PowerLoss.h"

#include <gtest/gtest.h>

namespace {

const QStringList kPatterns = {QStringLiteral("*.mp3")};

// Four playlists, two of them left out of the statistics, two CDs, single
// songs, the auto-scan folder.
void anArchive(const TempArchive &arch)
{
    arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n"
                     "[TITOLI-PLAYLIST]\r\npl1=Uno\r\npl2=Due\r\npl3=Tre\r\npl4=Quattro\r\n"
                     "[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n"
                     "[TITOLO-FILE]\r\nIsList=1\r\n"
                     "[ESCLUDI-PLAYLIST]\r\npl2=Due\r\npl4=Quattro\r\npl5=Vecchia\r\n"
                     "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\Scaricati\r\nFoldtitle=Scaricati\r\n");
    for (int n = 1; n <= 4; ++n)
        arch.writeData(QStringLiteral("plfile_%1.dat").arg(n), "C:\\P" + QByteArray::number(n) + ".mp3\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Rock\\a.mp3\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "Jazz\\b.mp3\r\n");
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\s1.mp3\r\nC:\\s2.mp3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "S1\r\nS2\r\n");
    arch.writeData(QStringLiteral("autfold.dat"), "C:\\Scaricati\\x.mp3\r\n");
    arch.writeFile(QStringLiteral("estate.m3u"), "#EXTM3U\r\nC:\\e.mp3\r\n");
    // Tags for three of the four playlists and the folder: a delete moves and
    // removes them in the same change.
    auto byArtist = [](const QString &artist) {
        SongTags tags;
        tags.artist = artist;
        return std::vector<SongTags>{tags};
    };
    for (int n : {1, 2, 4}) {
        const QString list = QStringLiteral("plfile_%1.dat").arg(n);
        arch.writeFile(QStringLiteral("tags/plfile_%1.tags").arg(n),
                       tagfile::format(arch.data(list), byArtist(QStringLiteral("Artista %1").arg(n))));
    }
    arch.writeFile(QStringLiteral("tags/autfold.tags"),
                   tagfile::format(arch.data(QStringLiteral("autfold.dat")), byArtist(QStringLiteral("X"))));
}

collections::RememberedRow row(const char *kind, const char *number)
{
    return {QString::fromLatin1(number), QString::fromLatin1(kind), QString(), QString(), std::nullopt};
}

TEST(WholeChanges, DeleteOfAPlaylistThatRenumbersTheOthers)
{
    expectWholeAtEveryStep(anArchive, [](Archive &archive) {
        FakeDialogs yes;
        yes.answerQuestion(true);
        collections::deleteCollection(archive, yes, row("Playlist", "1"), true);
    });
}

TEST(WholeChanges, DeleteOfACdWithAListFileMissing)
{
    expectWholeAtEveryStep(
        [](const TempArchive &arch) {
        anArchive(arch);
        QFile::remove(arch.paths().cdFile(1));
        },
        [](Archive &archive) {
        FakeDialogs yes;
        yes.answerQuestion(true);
        collections::deleteCollection(archive, yes, row("CD", "1"), true);
    });
}

TEST(WholeChanges, DeleteOfTheAutoScanFolder)
{
    expectWholeAtEveryStep(anArchive, [](Archive &archive) {
        FakeDialogs yes;
        yes.answerQuestion(true);
        collections::deleteCollection(archive, yes, row("[cartella]", "#"), true);
    });
}

TEST(WholeChanges, RetitleOfAPlaylist)
{
    expectWholeAtEveryStep(anArchive, [](Archive &archive) {
        FakeDialogs answers;
        answers.answerInput(QStringLiteral("Nuovo"));
        answers.answerQuestion(true);
        collections::retitleCollection(archive, answers, row("Playlist", "2"), true);
    });
}

// A new collection: its list file, its title, the stale exclusion of its
// number gone, in one change.
TEST(WholeChanges, ImportOfAPlaylist)
{
    expectWholeAtEveryStep(anArchive, [](Archive &archive) {
        importers::importPlaylist(archive, archive.paths().root() + QStringLiteral("estate.m3u"),
                                  QStringLiteral("C:\\estate.m3u"), QStringLiteral("Estate"));
    });
}

TEST(WholeChanges, AdditionOfASingleSong)
{
    expectWholeAtEveryStep(anArchive, [](Archive &archive) {
        singlesongs::addSong(archive, kPatterns, QStringLiteral("C:\\s3.mp3"), QStringLiteral("S3"));
    });
}

// The first single song also turns "IsList" on in config.ini: three files.
TEST(WholeChanges, AdditionOfTheFirstSingleSong)
{
    expectWholeAtEveryStep(
        [](const TempArchive &arch) {
        arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLO-FILE]\r\nIsList=0\r\n");
        arch.makeFolder(QStringLiteral("data"));
        },
        [](Archive &archive) {
        singlesongs::addSong(archive, kPatterns, QStringLiteral("C:\\s1.mp3"), QStringLiteral("S1"));
    });
}

TEST(WholeChanges, TheSingleSongEditorsApply)
{
    expectWholeAtEveryStep(anArchive, [](Archive &archive) {
        collections::SingleSongList songs;
        songs.load(archive);
        FakeDialogs yes;
        yes.answerQuestion(true);
        songs.remove(1, yes);
        songs.apply(archive);
    });
}

TEST(WholeChanges, Reset)
{
    expectWholeAtEveryStep(anArchive, [](Archive &archive) { archive::resetArchive(archive); });
}

} // namespace

namespace {

// The commands that change most files at once, cut by a power cut at any
// moment, on a file system that keeps the order of its renames and on one
// that may not (tests/support/PowerLoss.h).
class PowerCut : public ::testing::TestWithParam<PowerLossModel::Keeps> {};

TEST_P(PowerCut, DeleteOfAPlaylistThatRenumbersTheOthers)
{
    expectDurableAtEveryPoint(
        anArchive,
        [](Archive &archive) {
            FakeDialogs yes;
            yes.answerQuestion(true);
            collections::deleteCollection(archive, yes, row("Playlist", "1"), true);
        },
        GetParam());
}

TEST_P(PowerCut, AdditionOfTheFirstSingleSong)
{
    expectDurableAtEveryPoint(
        [](const TempArchive &arch) {
            arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLO-FILE]\r\nIsList=0\r\n");
            arch.makeFolder(QStringLiteral("data"));
        },
        [](Archive &archive) {
            singlesongs::addSong(archive, kPatterns, QStringLiteral("C:\\s1.mp3"), QStringLiteral("S1"));
        },
        GetParam());
}

TEST_P(PowerCut, ImportOfAPlaylist)
{
    expectDurableAtEveryPoint(
        anArchive,
        [](Archive &archive) {
            importers::importPlaylist(archive, archive.paths().root() + QStringLiteral("estate.m3u"),
                                      QStringLiteral("C:\\estate.m3u"), QStringLiteral("Estate"));
        },
        GetParam());
}

INSTANTIATE_TEST_SUITE_P(FileSystems, PowerCut,
                         ::testing::Values(PowerLossModel::Keeps::InOrder, PowerLossModel::Keeps::AnyOf));

} // namespace
