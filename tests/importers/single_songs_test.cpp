#include "importers/SingleSongs.h"
#include "store/ArchiveConfig.h"
#include "store/ArchiveSetup.h"
#include "store/FileError.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/TempArchive.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

using singlesongs::Refusal;

const QStringList kFirstRunPatterns{QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg")};

// The first-run file with "IsList" set as a single song addition sets it.
QByteArray withSingleSongs(QByteArray config)
{
    return config.replace("IsList=0", "IsList=1");
}

struct ExtensionCase {
    const char *song;
    QStringList patterns;
    bool passes;
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, ComparesTheLastThreeCharactersWithThePatterns)
{
    const ExtensionCase &c = GetParam();
    EXPECT_EQ(config::hasRecognisedExtension(QString::fromUtf8(c.song), c.patterns), c.passes) << c.song;
}

INSTANTIATE_TEST_SUITE_P(
    Songs, ExtensionTest,
    ::testing::Values(ExtensionCase{"C:\\Musica\\brano.MP3", kFirstRunPatterns, true},
                      ExtensionCase{"C:\\Musica\\bramp3", kFirstRunPatterns, true}, // no dot needed
                      ExtensionCase{"brano.ogg", {QStringLiteral("*.OGG")}, true},
                      ExtensionCase{"brano.flac", {QStringLiteral("*.flac")}, false}, // "*.lac" is compared
                      ExtensionCase{"brano.mp3", {QStringLiteral("*.mp*")}, false},   // no wildcards
                      ExtensionCase{"brano.mp3", {QStringLiteral("*.mp3 ")}, false},  // compared whole
                      ExtensionCase{"", kFirstRunPatterns, false}, ExtensionCase{"", {QStringLiteral("*.")}, true},
                      ExtensionCase{"ab", {QStringLiteral("*.AB")}, true}, // shorter than three: all of it
                      ExtensionCase{"canzone.ÀÈÌ", {QStringLiteral("*.àèì")}, true},
                      ExtensionCase{"brano.mp3", {}, false}));

class SingleSongsTest : public ::testing::Test {
protected:
    SingleSongsTest()
    {
        arch.writeConfig(archive::firstRunConfig());
        arch.makeFolder(QStringLiteral("data"));
    }

    singlesongs::Addition add(const QString &song, const QString &title,
                              const QStringList &patterns = kFirstRunPatterns)
    {
        return singlesongs::addSong(arch.archive(), patterns, song, title);
    }

    // The list files and config.ini as they are now.
    struct Snapshot {
        QByteArray list, titles, config;
        bool listExists, titlesExists;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot snapshot() const
    {
        return {arch.data(QStringLiteral("filelist.dat")), arch.data(QStringLiteral("filetitle.dat")), arch.config(),
                arch.exists(QStringLiteral("data/filelist.dat")), arch.exists(QStringLiteral("data/filetitle.dat"))};
    }

    TempArchive arch;
};

TEST_F(SingleSongsTest, TheFirstSongCreatesBothFilesAndSetsIsList)
{
    const singlesongs::Addition added = add(QStringLiteral("C:\\Varie\\brano.wma"), QStringLiteral("Brano"));
    EXPECT_FALSE(added.refusal);
    EXPECT_EQ(added.line, 1);
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\Varie\\brano.wma\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Brano\r\n");
    // A direct write: the value changes in its line, every other byte stays.
    EXPECT_EQ(arch.config(), withSingleSongs(archive::firstRunConfig()));
}

TEST_F(SingleSongsTest, SongsAreAppendedAsTypedLineForLineWithTheirTitles)
{
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\a.mp3\r\nCitt\xE0.ogg\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "Uno\r\nDue\r\n");
    const singlesongs::Addition added = add(QStringLiteral("relativo\\non esiste .mp3"), QStringLiteral("  "));
    EXPECT_FALSE(added.refusal);
    EXPECT_EQ(added.line, 3);
    // Old lines keep their bytes (Windows-1252 included); a title of blanks is a title.
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\a.mp3\r\nCitt\xE0.ogg\r\nrelativo\\non esiste .mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Uno\r\nDue\r\n  \r\n");
}

struct RefusalCase {
    const char *song;
    const char *title;
    std::optional<Refusal> refusal;
};

class RefusalTest : public SingleSongsTest, public ::testing::WithParamInterface<RefusalCase> {};

// The tests run in their order (extension, title, duplicate, then the line
// break) and the first that fails is the only answer; a refused song writes nothing.
TEST_P(RefusalTest, TheFirstFailingTestAnswersAndNothingIsWritten)
{
    const RefusalCase &c = GetParam();
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\Musica\\uno.mp3\r\ncaf\xE9.mp3\r\nDoppio.mp3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "Uno\r\nCaffè\r\nDoppio\r\n");
    const Snapshot before = snapshot();
    const singlesongs::Addition added = add(QString::fromUtf8(c.song), QString::fromUtf8(c.title));
    EXPECT_EQ(added.refusal, c.refusal) << c.song;
    if (c.refusal)
        EXPECT_TRUE(snapshot() == before) << c.song;
    else
        EXPECT_EQ(added.line, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, RefusalTest,
    ::testing::Values(RefusalCase{"C:\\Musica\\uno.wav", "", Refusal::Extension},
                      RefusalCase{"", "", Refusal::Extension}, RefusalCase{"C:\\Musica\\uno.mp3", "", Refusal::Title},
                      RefusalCase{"C:\\Musica\\uno.mp3", "Di nuovo", Refusal::Duplicate},
                      RefusalCase{"café.mp3", "Stesso nome, altra codifica", Refusal::Duplicate},
                      RefusalCase{"C:\\MUSICA\\uno.mp3", "Altre maiuscole", std::nullopt},
                      RefusalCase{"C:\\Musica\\uno.mp", "Prefisso", Refusal::Extension},
                      RefusalCase{"Doppio.mp3 ", "Uno spazio in più", Refusal::Extension},
                      RefusalCase{"due\nrighe.mp3", "A capo", Refusal::LineBreak},
                      RefusalCase{"due\rrighe.mp3", "", Refusal::Title},
                      RefusalCase{"due\r\nrighe.wav", "", Refusal::Extension},
                      RefusalCase{"C:\\Musica\\uno.mp3\n", "A capo in fondo", Refusal::Extension}));

TEST_F(SingleSongsTest, ASongEqualToAUtf8LineIsADuplicate)
{
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\Varie\\perch\xC3\xA9.mp3");
    arch.writeData(QStringLiteral("filetitle.dat"), "Perché\r\n");
    EXPECT_EQ(add(QStringLiteral("C:\\Varie\\perché.mp3"), QStringLiteral("x")).refusal, Refusal::Duplicate);
}

TEST_F(SingleSongsTest, ListsNotInTheWrittenFormAreWrittenBackLineByLine)
{
    // Lone LF and CR line ends, no final line end, text after a NUL byte
    // (which ends the list for every reader).
    arch.writeData(QStringLiteral("filelist.dat"), QByteArray("a.mp3\nb.mp3\rc\xE8.mp3\0ignorato\r\n", 30));
    arch.writeData(QStringLiteral("filetitle.dat"), "A\nB\r\nC");
    EXPECT_EQ(add(QStringLiteral("d.mp3"), QStringLiteral("D")).line, 4);
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "a.mp3\r\nb.mp3\r\nc\xE8.mp3\r\nd.mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "A\r\nB\r\nC\r\nD\r\n");
}

struct TitlesCase {
    const char *titles;
    const char *after;
};

class TitleLineTest : public SingleSongsTest, public ::testing::WithParamInterface<TitlesCase> {};

// Whatever the titles file held, the new title stands on the new song's line.
TEST_P(TitleLineTest, TheTitleGoesOnTheSongsOwnLine)
{
    arch.writeData(QStringLiteral("filelist.dat"), "a.mp3\r\nb.mp3\r\n");
    if (GetParam().titles)
        arch.writeData(QStringLiteral("filetitle.dat"), GetParam().titles);
    EXPECT_EQ(add(QStringLiteral("c.mp3"), QStringLiteral("C")).line, 3);
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleLineTest,
                         ::testing::Values(TitlesCase{"A\r\nB\r\n", "A\r\nB\r\nC\r\n"},
                                           // a title left over by an addition that failed half-way
                                           TitlesCase{"A\r\nB\r\nOrfano\r\n", "A\r\nB\r\nC\r\n"},
                                           TitlesCase{"A\r\n", "A\r\n\r\nC\r\n"},
                                           TitlesCase{nullptr, "\r\n\r\nC\r\n"}));

TEST_F(SingleSongsTest, ATitleWithLineBreaksIsStoredOnOneLine)
{
    add(QStringLiteral("a.mp3"), QStringLiteral("Prima\r\nseconda\nterza"));
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Prima  seconda terza\r\n");
}

// A song list that cannot be written (a folder in its place, as a full disk
// would fail it) after the titles were written: the titles are put back, and
// "IsList" is never set.
TEST_F(SingleSongsTest, AFailedSongListWriteLeavesTheArchiveAsItWas)
{
    arch.makeFolder(QStringLiteral("data/filelist.dat"));
    arch.writeData(QStringLiteral("filetitle.dat"), "Vecchio\r\n");
    const Snapshot before = snapshot();
    try {
        add(QStringLiteral("a.mp3"), QStringLiteral("A"));
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file "))) << e.what();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("filelist.dat"))) << e.what();
    }
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Vecchio\r\n");
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
}

struct FullDiskCase {
    QByteArray list;
    QByteArray moreSettings; // after config.ini's first-run lines
    rlim_t limit;            // no file may grow beyond it: the journal (some 250 bytes) fits
    const char *failed;      // the file whose write fails
};

class FullDiskTest : public SingleSongsTest, public ::testing::WithParamInterface<FullDiskCase> {};

// A disk that fills up while the files are written: whichever write fails,
// the writes made before it are taken back.
TEST_P(FullDiskTest, TheArchiveStaysAsItWas)
{
    arch.writeConfig(archive::firstRunConfig() + GetParam().moreSettings);
    arch.writeData(QStringLiteral("filelist.dat"), GetParam().list);
    arch.writeData(QStringLiteral("filetitle.dat"), "A\r\n");
    const Snapshot before = snapshot();
    try {
        // The archive held for the change while there is room on the disk.
        const ArchiveLock writing(arch.archive(), IHostLock::Mode::Exclusive);
        FileSizeLimit limit(GetParam().limit);
        add(QStringLiteral("nuova.mp3"), QStringLiteral("Nuova"));
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().endsWith(QLatin1String(GetParam().failed))) << e.message().toStdString();
    }
    EXPECT_TRUE(snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P(Writes, FullDiskTest,
                         ::testing::Values(
                             // the titles fit, the song list does not
                             FullDiskCase{QByteArray("C:\\Musica\\una canzone dal nome lungo.mp3\r\n").repeated(16),
                                          "", 400, "filelist.dat"},
                             // both lists fit, config.ini does not
                             FullDiskCase{"a.mp3\r\n", "\r\n[NOTE]\r\nk=" + QByteArray(500, 'x') + "\r\n", 400,
                                          "config.ini"}));

TEST_F(SingleSongsTest, ATitlesFileCreatedBeforeAFailureIsRemovedAgain)
{
    arch.makeFolder(QStringLiteral("data/filelist.dat"));
    EXPECT_THROW(add(QStringLiteral("a.mp3"), QStringLiteral("A")), FileError);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/filetitle.dat")));
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
}

TEST_F(SingleSongsTest, AConfigurationThatCannotBeWrittenTakesBothListsBack)
{
    arch.writeData(QStringLiteral("filelist.dat"), "a.mp3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "A\r\n");
    QFile::remove(arch.paths().configFile());
    arch.makeFolder(QStringLiteral("config.ini"));
    const Snapshot before = snapshot();
    EXPECT_THROW(add(QStringLiteral("b.mp3"), QStringLiteral("B")), FileError);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(SingleSongsTest, AMissingDataFolderFailsBeforeAnythingIsWritten)
{
    QDir(arch.path(QStringLiteral("data"))).removeRecursively();
    const Snapshot before = snapshot();
    try {
        add(QStringLiteral("a.mp3"), QStringLiteral("A"));
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("filetitle.dat"))) << e.what();
    }
    EXPECT_TRUE(snapshot() == before);
}

} // namespace
