// The duplicates read from the archive's list files (streamDuplicates, as
// verlindo-cli finds them) beside those of the whole catalogue (as the
// window finds them).

#include "catalogue/ArchiveLoad.h"
#include "catalogue/Duplicates.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// An archive whose keys meet in every way the key allows: A to Z in either
// case, "\" and "/", a drive or a folder before them, the same accented
// letters in UTF-8 and in Windows-1252 (and in capitals, which the key does
// not fold); with lines that are no songs or have no key, a NUL that ends a
// file's text, lone LF line ends, an excluded CD, the auto-scan folder
// (drive C: is the folder "disk"), a playlist, the single songs, and 70 CDs,
// so that the parts of a stream hold some with and some without duplicates.
class DuplicatesStream : public ::testing::Test {
protected:
    DuplicatesStream()
        : mapping(drives)
    {
        arch.makeFolder(QStringLiteral("data"));
        drives.setDrives({Drive{QLatin1Char('C'), arch.path(QStringLiteral("disk")), QString(), false}});
        arch.writeFile(QStringLiteral("disk/Scaricati/Pop/a.mp3"), "");
        QByteArray config = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Vuota\r\n"
                            "[TITOLO-FILE]\r\nIsList=1\r\n[ESCLUDI-CD]\r\ncd3=Tre\r\n"
                            "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\Scaricati\r\n"
                            "StartFolderRecurse=1\r\nFoldtitle=Download\r\n[TITOLI-CD]\r\n";
        for (int n = 1; n <= 70; ++n) {
            config += "cd" + QByteArray::number(n) + "=Disco " + QByteArray::number(n) + "\r\n";
            arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), cdList(n));
        }
        arch.writeConfig(config);
        arch.writeData(QStringLiteral("plfile_1.dat"), "#EXTM3U\r\nC:\\Musica\\Rock\\uno.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_2.dat"), "");
        arch.writeData(QStringLiteral("filelist.dat"), "C:\\Varie\\solo.mp3\r\nC:\\Pop\\a.mp3\r\n");
        arch.writeData(QStringLiteral("filetitle.dat"), "Prima\r\nSeconda\r\n");
    }

    static QByteArray cdList(int n)
    {
        switch (n) {
        case 1:
            return "Musica\\Rock\\Uno.mp3\r\nPop/a.mp3\r\nsolo.mp3\r\n#EXTM3U\r\n\r\nRock\\\r\n"
                   "Citt\xc3\xa0\\Perch\xc3\xa9.mp3\r\na\\b/c.mp3\r\n";
        case 2:
            return "ROCK\\uno.MP3\nX:\\Pop\\A.mp3\nC:\\solo.mp3\n#Rock\\Uno.mp3\n"
                   "Citt\xe0\\Perch\xe9.mp3\nCITT\xc3\x80\\perch\xc3\xa9.mp3\nx/b\\c.mp3\n\\\n";
        case 3:
            return "Altro\\solo.mp3\r\nD:\\solo.mp3\r\nEsclusa\\x.mp3\r\n";
        case 4:
            return "Esclusa\\X.MP3\r\n";
        case 31: {
            static const char nul[] = "Nul\\intro.mp3\r\n\0Comune\\intro.mp3\r\n"; // beyond the NUL: no line
            return QByteArray(nul, sizeof nul - 1);
        }
        case 69:
            return "Disco 69\\comune/INTRO.mp3\r\n";
        }
        QByteArray list = "Disco " + QByteArray::number(n) + "\\traccia " + QByteArray::number(n) + ".mp3\r\n";
        if (n <= 30)
            list += "Disco " + QByteArray::number(n) + "\\Comune\\intro.mp3\r\n";
        return list;
    }

    // "key|songs" for each group, the key as its first song spells it.
    static QStringList groupsOf(const FoundDuplicates &found)
    {
        QStringList groups;
        for (std::size_t group = 0; group < found.groups.groupCount(); ++group) {
            const std::uint32_t first = found.groups.starts[group];
            const std::string_view key = duplicateKey(found.rows.pathBytes(first));
            groups << QString::fromUtf8(key.data(), qsizetype(key.size())) + QLatin1Char('|')
                    + QString::number(found.groups.starts[group + 1] - first);
        }
        return groups;
    }

    static QStringList rowsOf(const FoundDuplicates &found)
    {
        QStringList rows;
        for (std::size_t row = 0; row < found.rows.allCount(); ++row) {
            const SongEntry song = found.rows.entry(row);
            rows << kindWord(song.kind) + QLatin1Char('|') + song.title + QLatin1Char('|') + song.path;
        }
        return rows;
    }

    FoundDuplicates whole(bool all) { return duplicatesOf(*loadArchive(arch.archive(), mapping).catalogue, all); }

    TempArchive arch;
    FakeDriveTable drives;
    PathMapping mapping;
};

TEST_F(DuplicatesStream, FindsTheGroupsOfTheWholeCatalogueRowForRow)
{
    for (const bool all : {false, true}) {
        const FoundDuplicates streamed = streamDuplicates(arch.archive(), mapping, all);
        const FoundDuplicates loaded = whole(all);
        EXPECT_EQ(streamed.groups.songs, loaded.groups.songs) << "all " << all;
        EXPECT_EQ(streamed.groups.starts, loaded.groups.starts) << "all " << all;
        EXPECT_EQ(rowsOf(streamed), rowsOf(loaded)) << "all " << all;
    }
}

// The table above means something: every way of meeting is a group, every
// line that is no song or has no key is in none.
TEST_F(DuplicatesStream, GroupsEveryWayAKeyMeets)
{
    const FoundDuplicates all = streamDuplicates(arch.archive(), mapping, true);
    EXPECT_THAT(groupsOf(all), ElementsAre("Pop\\a.mp3|4", "Rock\\Uno.mp3|3", "solo.mp3|3",
                                           "Citt\xc3\xa0\\Perch\xc3\xa9.mp3|2", "b/c.mp3|2", "Esclusa\\x.mp3|2",
                                           "Comune\\intro.mp3|27"));
    EXPECT_THAT(rowsOf(all).mid(0, 7),
                ElementsAre("[cartella]|Download|C:\\Scaricati\\Pop\\a.mp3", "CD|Disco 1|Pop/a.mp3",
                            "CD|Disco 2|X:\\Pop\\A.mp3", "File|Seconda|C:\\Pop\\a.mp3", "CD|Disco 1|Musica\\Rock\\Uno.mp3",
                            "CD|Disco 2|ROCK\\uno.MP3", "Playlist|Estate|C:\\Musica\\Rock\\uno.mp3"));
    EXPECT_EQ(rowsOf(all).last(), "CD|Disco 69|Disco 69\\comune/INTRO.mp3");

    // Without the excluded CD 3, its "D:\solo.mp3" and "Esclusa\x.mp3" are out.
    EXPECT_THAT(groupsOf(streamDuplicates(arch.archive(), mapping, false)),
                ElementsAre("Pop\\a.mp3|4", "Rock\\Uno.mp3|3", "solo.mp3|2", "Citt\xc3\xa0\\Perch\xc3\xa9.mp3|2",
                            "b/c.mp3|2", "Comune\\intro.mp3|27"));
}

TEST_F(DuplicatesStream, NoGroupsWhenNoKeyRepeats)
{
    for (int n = 1; n <= 70; ++n)
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), "Disco " + QByteArray::number(n) + "\\unica.mp3\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "#EXTM3U\r\n#EXTM3U\r\n\r\n\r\n");
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\Varie\\solo.mp3\r\n");
    const FoundDuplicates found = streamDuplicates(arch.archive(), mapping, true);
    EXPECT_EQ(found.groups.groupCount(), 0u);
    EXPECT_EQ(found.rows.allCount(), 0u);
    EXPECT_EQ(whole(true).groups.groupCount(), 0u);
}

} // namespace
