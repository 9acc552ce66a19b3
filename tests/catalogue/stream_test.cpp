#include "catalogue/ArchiveStream.h"
#include "catalogue/Catalogue.h"
#include "catalogue/SearchQuery.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "store/FileError.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include <numeric>
#include <string_view>

namespace {

// An archive of every kind of collection, its C: drive the folder "disk":
// the auto-scan folder, 70 CDs (so that they come in several parts), the
// fifth excluded, lines in Windows-1252, a NUL that ends a file's text, lone
// CR line ends and an empty list; two playlists, two single songs.
class StreamTest : public ::testing::Test {
protected:
    StreamTest()
        : mapping(drives)
    {
        arch.makeFolder(QStringLiteral("data"));
        arch.makeFolder(QStringLiteral("disk"));
        drives.setDrives({Drive{QLatin1Char('C'), arch.path(QStringLiteral("disk")), QString(), false}});
        QByteArray config = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Vuota\r\n"
                            "[TITOLO-FILE]\r\nIsList=1\r\n[ESCLUDI-CD]\r\ncd5=Cinque\r\n"
                            "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\Scaricati\r\n"
                            "StartFolderRecurse=1\r\nFoldtitle=Download\r\n[TITOLI-CD]\r\n";
        for (int n = 1; n <= kCds; ++n) {
            config += "cd" + QByteArray::number(n) + "=Disco " + QByteArray::number(n) + "\r\n";
            arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), cdList(n));
        }
        arch.writeConfig(config);
        arch.writeFile(QStringLiteral("disk/Scaricati/Quetzal.mp3"), "");
        arch.writeFile(QStringLiteral("disk/Scaricati/sub/Perch\xc3\xa9.mp3"), "");
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.mp3\r\nC:\\Estate\\Citt\xe0.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_2.dat"), "");
        arch.writeData(QStringLiteral("filelist.dat"), "C:\\Varie\\a.wma\r\nC:\\Varie\\mare.mp3\r\n");
        arch.writeData(QStringLiteral("filetitle.dat"), "Prima\r\nSeconda\r\n");
    }

    static QByteArray cdList(int n)
    {
        const QByteArray disc = "Disco" + QByteArray::number(n) + "\\";
        if (n == 7)
            return disc + "Perch\xe9.mp3\r\n" + disc + "Citt\xe0 vuota.wma\r\n"; // Windows-1252
        if (n == 33)
            return disc + "a.mp3\r\n" + disc + QByteArray("b.mp3\0", 6) + disc + "nascosta.mp3\r\n"; // a NUL ends the text
        if (n == 40)
            return disc + "uno.mp3\r" + disc + "due.mp3\r" + disc + "Quetzal.ogg"; // lone CRs, no last end
        if (n == 50)
            return QByteArray();
        QByteArray list;
        for (int track = 1; track <= 3; ++track)
            list += disc + "Musica " + QByteArray::number(track) + " mare.mp3\r\n";
        return list;
    }

    static QString row(const Catalogue &songs, std::size_t song)
    {
        const SongEntry e = songs.entry(song);
        return kindWord(e.kind) + QLatin1Char('|') + e.title + QLatin1Char('|') + e.path;
    }

    // The rows found and the songs searched, by the stream.
    std::pair<QStringList, std::size_t> streamed(const SearchQuery &query)
    {
        const ListFileFilter filter(query);
        StreamOptions options;
        options.select = [&query](const Catalogue &part) { return searchSongs(part, query); };
        options.mayHold = [&filter](std::string_view bytes) { return filter.mayHold(bytes); };
        std::pair<QStringList, std::size_t> out;
        streamArchive(arch.archive(), mapping, options, [&](const StreamedPart &part) {
            for (const std::uint32_t song : part.selected)
                out.first << row(part.songs, song);
            out.second += part.count(query.all);
        });
        return out;
    }

    // The same by the whole catalogue, as the main window searches it.
    std::pair<QStringList, std::size_t> loaded(const SearchQuery &query)
    {
        const LoadedArchive whole = loadArchive(arch.archive(), mapping);
        std::pair<QStringList, std::size_t> out;
        for (const std::uint32_t song : searchSongs(*whole.catalogue, query))
            out.first << row(*whole.catalogue, song);
        out.second = whole.catalogue->count(query.all);
        return out;
    }

    static constexpr int kCds = 70;
    TempArchive arch;
    FakeDriveTable drives;
    PathMapping mapping;
};

// The songs, the order and the count are those of the whole catalogue's
// search, whatever the text and however the list files are written.
TEST_F(StreamTest, FindsWhatTheWholeCatalogueFindsInItsOrder)
{
    const struct {
        const char *text;
        bool words, accents;
    } cases[] = {
        {"quetzal", false, false},     {"QUETZAL", false, false},
        {"mp3", false, false},         {"m", false, false},
        {"mare", false, false},        {"Disco7\\", false, false},
        {"nascosta", false, false},    {"b.mp3", false, false},
        {"due", false, false},         {"perch\xc3\xa9", false, false},
        {"perche", false, true},       {"citta vuota", true, true},
        {"mare musica", true, false},  {"3 mare", false, false},
        {"zzz", false, false},         {"Disco5\\", false, false},
        {"a.wma", false, false},       {"citta", false, true},
        {"CITTA VUOTA", false, true},  {"perch\xc3\xa9", false, true},
        {"PERCH\xc3\x89", true, true}, {"quetzal", true, true},
        {"mare", false, true},         {"vuota citta", true, true},
        {"zzz", true, true},
    };
    for (const auto &c : cases) {
        for (const bool all : {false, true}) {
            const SearchQuery query{QString::fromUtf8(c.text), all, c.words, c.accents, false};
            const auto expected = loaded(query);
            EXPECT_EQ(streamed(query), expected) << c.text << " all " << all;
        }
    }
    // The table means something: the NUL hides a song, the excluded CD counts only in all.
    EXPECT_TRUE(loaded({QStringLiteral("nascosta"), true, false, false, false}).first.isEmpty());
    EXPECT_THAT(
        loaded({QStringLiteral("quetzal"), true, false, false, false}).first,
        ::testing::ElementsAre("[cartella]|Download|C:\\Scaricati\\Quetzal.mp3", "CD|Disco 40|Disco40\\Quetzal.ogg"));
    EXPECT_THAT(loaded({QStringLiteral("Disco5\\"), false, false, false, false}).first, ::testing::IsEmpty());
}

// A list file that cannot be read stops the stream when its part comes: the
// parts before it have been given, none after.
TEST_F(StreamTest, AMissingListFileStopsItWhereItComes)
{
    QFile::remove(arch.paths().cdFile(40));
    QStringList rows;
    StreamOptions options;
    options.select = [](const Catalogue &part) {
        std::vector<std::uint32_t> all(part.allCount());
        std::iota(all.begin(), all.end(), 0u);
        return all;
    };
    EXPECT_THROW(streamArchive(
                     arch.archive(), mapping, options,
                     [&](const StreamedPart &part) {
        for (const std::uint32_t song : part.selected)
            rows << row(part.songs, song);
                     }),
                 FileError);
    EXPECT_TRUE(rows.contains(QStringLiteral("CD|Disco 32|Disco32\\Musica 3 mare.mp3")));
    EXPECT_FALSE(rows.contains(QStringLiteral("CD|Disco 70|Disco70\\Musica 1 mare.mp3")));
    EXPECT_FALSE(rows.contains(QStringLiteral("File|Prima|C:\\Varie\\a.wma")));
}

// What the filter rules out: only files where the longest word is nowhere
// before the text's end; anything it cannot tell from the bytes may hold one.
TEST(ListFileFilter, RulesOutOnlyFilesThatHoldNoMatch)
{
    using namespace std::string_view_literals;
    const struct {
        const char *text;
        bool words, accents, tags;
        std::string_view bytes;
        bool mayHold;
    } cases[] = {
        {"quetzal", false, false, false, "a.mp3\r\nQUETZAL.mp3\r\n"sv, true},
        {"quetzal", false, false, false, "a.mp3\r\nb.mp3\r\n"sv, false},
        {"quetzal", false, false, false, "a.mp3\r\n\0quetzal.mp3\r\n"sv, false}, // beyond the NUL
        {"mare sole", true, false, false, "mare.mp3\r\n"sv, true},               // the search checks each word
        {"mare luna", true, false, false, "sole.mp3\r\n"sv, false},
        {"perch\xc3\xa9", false, false, false, "a.mp3\r\n"sv, true}, // not ASCII: a Windows-1252 line may hold it
        {"perche", false, true, false, "a.mp3\r\n"sv, false},
        {"quetzal", false, false, true, "a.mp3\r\n"sv, true}, // the tags are not in the list file
    };
    for (const auto &c : cases) {
        const ListFileFilter filter(SearchQuery{QString::fromUtf8(c.text), true, c.words, c.accents, c.tags});
        EXPECT_EQ(filter.mayHold(c.bytes), c.mayHold) << c.text << " " << c.bytes;
    }
}

// With accented letters as plain ones, a file is ruled out only when none of
// its lines, read as the catalogue reads them (UTF-8, or Windows-1252 when
// not), holds a song the search finds; and an ASCII word found nowhere in
// any reading rules it out.
TEST(ListFileFilter, AccentsRuleOutOnlyFilesWhoseSongsFoldIntoNoMatch)
{
    using namespace std::string_view_literals;
    const std::string_view files[] = {
        "Musica\\Perch\xc3\xa9.mp3\r\n"sv,                   // UTF-8
        "Musica\\Perch\xe9.mp3\r\nCitt\xe0.mp3\r\n"sv,       // Windows-1252
        "PERCH\xc3\x89 citt\xc3\xa0\r\nmare.mp3\r\n"sv,      // capitals
        "perch\xc3\xa9\xe9.mp3\r\n"sv,                       // not UTF-8 as a whole: Windows-1252
        "Citt\xc3\xa0\r\nperch\xc3\xa3.mp3\r\n"sv,           // ã is no letter folded
        "mare.mp3\r\nsole.mp3\r\n"sv,                        // ASCII alone
        "\xc3\xa9\xc3\xa8\xc3\xa0.mp3\r\ncaff\xc3\xa8\r"sv,  // no last line end
        "a.mp3\r\n\0perch\xc3\xa9.mp3\r\n"sv,                // beyond the NUL
        "Perch\xc3\r\n\xa9.mp3\r\n"sv,                       // a letter cut by a line end
        "x\\\xc3\xa9lephantine\xe2\x80\x99s.mp3\r\n"sv,      // a long word, its accent first
        "\xc3\xa0" "bcdefghij\xc3\xa8 \xe0" "bcdefghij\xe8\r\n"sv, // accents at both ends, both readings
    };
    const struct {
        const char *text;
        bool words;
    } queries[] = {
        {"perche", false},      {"PERCHE", false},        {"citta", false},        {"perch\xc3\xa9", false},
        {"caffe", false},       {"eea", false},           {"mare", false},         {"citta perche", true},
        {"perche citta", true}, {"perch\xc3\xa3", false}, {"e.mp3", false},        {"h\xc3\xa9\xc3\xa9", false},
        {"che", false},         {"elephantine", false},   {"ELEPHANTINES", false}, {"abcdefghije", false},
        {"bcdefghije", false},  {"abcdefghij", false},
    };
    for (const std::string_view file : files) {
        Catalogue songs;
        songs.beginCollection(CollectionKind::Cd, QStringLiteral("t"), true);
        songs.appendListFile(file.data(), file.size());
        for (const auto &q : queries) {
            const SearchQuery query{QString::fromUtf8(q.text), true, q.words, true, false};
            const bool found = !searchSongs(songs, query).empty();
            EXPECT_TRUE(ListFileFilter(query).mayHold(file) || !found) << q.text << " in " << file;
        }
    }
    // The filter rules files out: the ASCII file holds none of these words.
    EXPECT_FALSE(ListFileFilter(SearchQuery{QStringLiteral("perche"), true, false, true, false}).mayHold(files[5]));
    EXPECT_FALSE(ListFileFilter(SearchQuery{QStringLiteral("citta"), true, false, true, false}).mayHold(files[0]));
    EXPECT_TRUE(ListFileFilter(SearchQuery{QStringLiteral("citta"), true, false, true, false}).mayHold(files[1]));
}

} // namespace
