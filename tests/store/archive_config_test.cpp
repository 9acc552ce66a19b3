/*
 * Checks how the config functions store titles, exclusions and options as sections and keys of
 * config.ini, and how they read them back. Each test fills an archive of its own, then works on a
 * SnapshotIni, which goes through commitConfig before the file is compared, or on a DirectIni,
 * whose changes show in the file with no commit. Files are compared byte for byte, so the order of
 * sections and keys, the CR LF ends and the blank lines all count.
 */
#include "store/ArchiveConfig.h"
#include "store/DirectIni.h"
#include "store/ListFile.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees a config.ini left by another.
class ArchiveConfigTest : public ::testing::Test {
protected:
    QString configPath() const { return arch.paths().configFile(); }
    TempArchive arch;
};

TEST_F(ArchiveConfigTest, TitlesAreTheUnbrokenRunOfKeysEachKeepingItsPlace)
{
    // The run of titles ends at the first missing number, not at an empty title: cd2 is empty and
    // keeps its place, cd4 is missing, so cd5 is not listed. Playlists start at pl2 with no pl1,
    // so their run is empty.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=\r\nCD3=Tre\r\ncd5=Cinque\r\n[TITOLI-PLAYLIST]\r\npl2=Due\r\n");
    const SnapshotIni ini = arch.readConfig();
    EXPECT_THAT(config::readTitles(ini, CollectionKind::Cd), ElementsAre("Uno", "", "Tre"));
    EXPECT_TRUE(config::readTitles(ini, CollectionKind::Playlist).isEmpty());
    EXPECT_TRUE(config::titleExists(ini, CollectionKind::Cd, 3));
    EXPECT_FALSE(config::titleExists(ini, CollectionKind::Cd, 4));
}

TEST_F(ArchiveConfigTest, EachGroupReadsBackWhatItWrites)
{
    // No config.ini is there yet, so the file compared below holds only what the writers add, with
    // its sections in the order of the calls.
    SnapshotIni ini = arch.readConfig();
    config::writeTitle(ini, CollectionKind::Playlist, 4, QStringLiteral("Estate"));
    config::writeExclusion(ini, CollectionKind::Cd, 2, QStringLiteral("Rock = Live"));
    config::writeAutoFolder(ini, {true, QStringLiteral("C:\\Musica"), true, QStringLiteral("Scaricati")});
    config::writePatterns(ini, {QStringLiteral("*.mp3"), QStringLiteral("*.flac")});
    config::writeHasSingleSongs(ini, true);
    config::writeDriveOptions(ini, true, QStringLiteral("e"));
    config::writeFolderOptions(ini, false, QStringLiteral("C:\\Copie"));
    arch.commitConfig(ini);
    EXPECT_EQ(arch.config(),
              "[TITOLI-PLAYLIST]\r\npl4=Estate\r\n\r\n[ESCLUDI-CD]\r\ncd2=Rock = Live\r\n\r\n"
              "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=1\r\nAutofolderpath=C:\\Musica\r\n"
              "Foldtitle=Scaricati\r\n\r\n[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.flac\r\n\r\n"
              "[TITOLO-FILE]\r\nIsList=1\r\n\r\n[OPZIONI]\r\nCopyFromCDdefault=1\r\nCopyFromCdDrive=e\r\n"
              "CopyToDefault=0\r\nCopyToFolder=C:\\Copie\r\n\r\n");

    // Read again from the file rather than from the edited snapshot, so each value has passed
    // through the bytes on disk.
    const SnapshotIni back = arch.readConfig();
    const config::AutoFolder folder = config::readAutoFolder(back);
    EXPECT_TRUE(folder.scan && folder.recurse);
    EXPECT_EQ(folder.path, QStringLiteral("C:\\Musica"));
    EXPECT_EQ(folder.title, QStringLiteral("Scaricati"));
    EXPECT_THAT(config::readPatterns(back), ElementsAre("*.mp3", "*.flac"));
    EXPECT_TRUE(config::readHasSingleSongs(back));
    const config::CopyOptions copy = config::readCopyOptions(back);
    EXPECT_TRUE(copy.cdDriveDefault);
    EXPECT_EQ(copy.cdDrive, QStringLiteral("e"));
    EXPECT_FALSE(copy.copyToDefault);
    EXPECT_EQ(copy.copyToFolder, QStringLiteral("C:\\Copie"));
    const QList<config::ExclusionEntry> excluded = config::readExclusionEntries(back, CollectionKind::Cd);
    ASSERT_EQ(excluded.size(), 1);
    // The number text is the key without its prefix: cd2 gives 2. The title keeps its own equals
    // sign, because only the first one on the line parts key from value.
    EXPECT_EQ(excluded[0].numberText(), QStringLiteral("2"));
    EXPECT_EQ(excluded[0].title, QStringLiteral("Rock = Live"));
}

TEST_F(ArchiveConfigTest, NoDriveLetterKeepsTheStoredDrive)
{
    arch.writeConfig("[OPZIONI]\r\nCopyFromCdDrive=d\r\n");
    SnapshotIni ini = arch.readConfig();
    // An empty drive letter must not overwrite the stored one: d is still there after the write.
    config::writeDriveOptions(ini, false, QString());
    EXPECT_EQ(config::readCopyOptions(ini).cdDrive, QStringLiteral("d"));
}

TEST_F(ArchiveConfigTest, ExclusionsOfCdsAndOfEveryOtherKind)
{
    // An exclusion is the presence of its key, whatever the value or the case of the letters: CD1
    // with an empty title still excludes CD 1.
    arch.writeConfig("[ESCLUDI-CD]\r\nCD1=\r\n[ESCLUDI-PLAYLIST]\r\npl2=Due\r\nPL2=Doppia\r\n");
    const DirectIni ini(arch.archive());
    const config::Exclusions all = config::Exclusions::read(ini);
    EXPECT_TRUE(all.contains(CollectionKind::Cd, 1));
    EXPECT_FALSE(all.contains(CollectionKind::Playlist, 1));
    EXPECT_TRUE(all.contains(CollectionKind::Playlist, 2));
    // Kinds other than CD share the playlist section and its pl prefix, so pl2 excludes folder 2
    // as well.
    EXPECT_TRUE(config::isExcluded(ini, CollectionKind::Folder, 2));
    // The same key twice is one exclusion, the first one.
    const QList<config::ExclusionEntry> playlists = config::readExclusionEntries(ini, CollectionKind::Playlist);
    ASSERT_EQ(playlists.size(), 1);
    EXPECT_EQ(playlists[0].title, QStringLiteral("Due"));
}

TEST_F(ArchiveConfigTest, RestoringByNumberTextDeletesTheKeyItNames)
{
    arch.writeConfig("[ESCLUDI-PLAYLIST]\r\nplx=Senza numero\r\npl3=Tre\r\n");
    DirectIni ini(arch.archive());
    // The text is joined to the prefix as it stands, so x names plx. This lets an entry without a
    // number be removed too, while pl3 stays.
    config::deleteExclusion(ini, CollectionKind::Playlist, QStringLiteral("x"));
    EXPECT_EQ(arch.config(), "[ESCLUDI-PLAYLIST]\r\npl3=Tre\r\n");
}

// Only a key that the exclusion test would ask for names a collection.
TEST_F(ArchiveConfigTest, AnExclusionNamesTheCollectionItsKeyNumbers)
{
    struct Case {
        CollectionKind kind;
        QString key;
        std::optional<int> number;
    };
    // The prefix must fit the kind, in upper or lower case, and the rest must be a plain number
    // from 1 up that fits an int. cd01 could be parsed as 1, but a test for CD 1 asks for cd1, so
    // it names no collection.
    const Case cases[] = {
        {CollectionKind::Cd, QStringLiteral("cd12"), 12},
        {CollectionKind::Cd, QStringLiteral("CD3"), 3},
        {CollectionKind::Playlist, QStringLiteral("Pl1"), 1},
        {CollectionKind::Cd, QStringLiteral("pl1"), std::nullopt},
        {CollectionKind::Playlist, QStringLiteral("cd1"), std::nullopt},
        {CollectionKind::Cd, QStringLiteral("cd"), std::nullopt},
        {CollectionKind::Cd, QStringLiteral("cd0"), std::nullopt},
        {CollectionKind::Cd, QStringLiteral("cd01"), std::nullopt},
        {CollectionKind::Cd, QStringLiteral("cd-1"), std::nullopt},
        {CollectionKind::Cd, QStringLiteral("cd+1"), std::nullopt},
        {CollectionKind::Cd, QStringLiteral("cd 1"), std::nullopt},
        {CollectionKind::Cd, QStringLiteral("cdx"), std::nullopt},
        {CollectionKind::Cd, QStringLiteral("cd99999999999"), std::nullopt},
        {CollectionKind::Playlist, QStringLiteral("pl"), std::nullopt},
        {CollectionKind::Playlist, QStringLiteral("plx"), std::nullopt},
        {CollectionKind::Playlist, QStringLiteral("pl03"), std::nullopt},
        {CollectionKind::Playlist, QStringLiteral("xx3"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(config::exclusionNumber(c.kind, {c.key, QString()}), c.number) << c.key.toStdString();
}

TEST_F(ArchiveConfigTest, AnExclusionEntryIsDeletedByItsOwnKey)
{
    arch.writeConfig("[ESCLUDI-CD]\r\ncd=Senza numero\r\nXY5=Strana\r\ncd5=Cinque\r\n");
    DirectIni ini(arch.archive());
    // The whole key decides, in any case of letters: xy5 removes XY5 and leaves cd5, though both
    // end in 5. The title is not compared, as the entries passed here have an empty one and the
    // stored lines do not.
    config::deleteExclusion(ini, CollectionKind::Cd, config::ExclusionEntry{QStringLiteral("xy5"), QString()});
    config::deleteExclusion(ini, CollectionKind::Cd, config::ExclusionEntry{QStringLiteral("cd"), QString()});
    EXPECT_EQ(arch.config(), "[ESCLUDI-CD]\r\ncd5=Cinque\r\n");
}

TEST_F(ArchiveConfigTest, ThePreferredChartIsReadOnlyWhenItIsOn)
{
    struct Case {
        QByteArray section;
        bool shown;
        int kind;
        QString support;
    };
    // Without Loadpref, or with 0, there is no preference and Tipo is not looked at. The last row
    // shows that text which is no number still turns it on, and that an unreadable Tipo falls back
    // to 1. A missing Sel reads as CD.
    const Case cases[] = {
        {"", false, 0, {}},
        {"Loadpref=0\r\nTipo=3\r\n", false, 0, {}},
        {"Loadpref=1\r\nTipo=3\r\n", true, 3, QStringLiteral("CD")},
        {"LOADPREF=abc\r\nTipo=x\r\nSel=Playlist\r\n", true, 1, QStringLiteral("Playlist")},
    };
    for (const Case &k : cases) {
        arch.writeConfig("[STATISTICHE]\r\n" + k.section);
        const std::optional<config::ChartPreference> p = config::readChartPreference(DirectIni(arch.archive()));
        ASSERT_EQ(p.has_value(), k.shown) << k.section.toStdString();
        if (p) {
            EXPECT_EQ(p->kind, k.kind);
            EXPECT_EQ(p->support, k.support);
        }
    }
    arch.writeConfig("");
    DirectIni ini(arch.archive());
    // When the preference is off, the kind is still written but the support is not, so no Sel line
    // appears. The second write changes the two existing lines where they stand and adds Sel after
    // them.
    config::writeChartPreference(ini, false, 2, QStringLiteral("Playlist"));
    EXPECT_EQ(arch.config(), "[STATISTICHE]\r\nLoadpref=0\r\nTipo=2\r\n");
    config::writeChartPreference(ini, true, 4, QStringLiteral("Playlist"));
    EXPECT_EQ(arch.config(), "[STATISTICHE]\r\nLoadpref=1\r\nTipo=4\r\nSel=Playlist\r\n");
}

// A title typed or pasted with a line break would add lines to the files and
// break the archive: every value and every list line is written as one line.
TEST_F(ArchiveConfigTest, LineBreaksInValuesAndLinesBecomeBlanks)
{
    SnapshotIni snapshot = arch.readConfig();
    // Each CR and each LF becomes one blank of its own: the CR LF after Uno leaves two, the lone
    // CR one, and the LF at the end a trailing one. The section name inside the title stays plain
    // text within the value of cd1.
    config::writeTitle(snapshot, CollectionKind::Cd, 1, QStringLiteral("Uno\r\n[TITOLI-CD]\rcd2=Due\n"));
    arch.commitConfig(snapshot);
    EXPECT_EQ(arch.config(), "[TITOLI-CD]\r\ncd1=Uno  [TITOLI-CD] cd2=Due \r\n\r\n");
    // The same rule must hold when a value is written through DirectIni, and in the list file
    // lines below, where two texts must give exactly two lines.
    DirectIni direct(arch.archive());
    config::writeAutoFolderTitle(direct, QStringLiteral("a\nb"));
    EXPECT_EQ(config::readAutoFolder(direct).title, QStringLiteral("a b"));
    EXPECT_EQ(listfile::format({QStringLiteral("Titolo\ncon a capo"), QStringLiteral("x")}),
              "Titolo con a capo\r\nx\r\n");
}

} // namespace
