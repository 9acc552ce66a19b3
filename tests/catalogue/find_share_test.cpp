// Duplicates, the richer search and the export formats, on small catalogues
// built in memory.

#include "catalogue/Catalogue.h"
#include "catalogue/Duplicates.h"
#include "catalogue/Export.h"
#include "catalogue/SearchQuery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A catalogue of collections, each a list file's bytes.
struct Listed {
    CollectionKind kind;
    QString title;
    bool inStats;
    QByteArray lines;
};

Catalogue catalogueOf(const std::vector<Listed> &collections)
{
    Catalogue catalogue;
    int number = 0;
    for (const Listed &c : collections) {
        catalogue.beginCollection(c.kind, c.title, c.inStats, ++number);
        catalogue.appendListFile(c.lines.constData(), std::size_t(c.lines.size()));
    }
    return catalogue;
}

// --- Duplicates ---------------------------------------------------------------

TEST(DuplicateKey, LastTwoComponentsOrTheFileName)
{
    const struct {
        const char *path;
        const char *key;
    } cases[] = {
        {"C:\\Musica\\Vasco\\Albachiara.mp3", "Vasco\\Albachiara.mp3"},
        {"Vasco\\Albachiara.mp3", "Vasco\\Albachiara.mp3"},
        {"Musica/Vasco/a.mp3", "Vasco/a.mp3"},
        {"a.mp3", "a.mp3"},
        {"C:\\a.mp3", "a.mp3"}, // a drive is no folder
        {"\\a.mp3", "a.mp3"},   // nor is the root
        {"cartella\\", ""},     // no file name: no key
        {"", ""},
        {"una cartella molto lunga\\un'altra ancora più lunga\\e il nome del file lungo.mp3",
         "un'altra ancora più lunga\\e il nome del file lungo.mp3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(duplicateKey(c.path), c.key) << c.path;
}

TEST(Duplicates, GroupsInOrderOfTheirFirstSongEachInCatalogueOrder)
{
    const Catalogue catalogue = catalogueOf({
        {CollectionKind::Cd, "Uno", true, "Rock\\b.mp3\r\nPop\\A.mp3\r\nsolo.mp3\r\n"},
        {CollectionKind::Cd, "Due", true, "X:\\Musica\\pop\\a.MP3\r\nrock/B.mp3\r\naltro.mp3\r\n"},
        {CollectionKind::Playlist, "Fuori", false, "C:\\Rock\\b.mp3\r\nC:\\solo.mp3\r\n"},
    });
    const DuplicateGroups all = findDuplicates(catalogue, true);
    // Songs 0..7: Rock\b, Pop\A, solo, pop\a.MP3, rock/B, altro, C:\Rock\b, C:\solo.
    EXPECT_THAT(all.starts, ElementsAre(0, 3, 5, 7));
    EXPECT_THAT(all.songs, ElementsAre(0, 4, 6, 1, 3, 2, 7));
    EXPECT_EQ(all.groupOf(4), 1u);

    // Without the excluded playlist, "solo.mp3" is alone again.
    const DuplicateGroups counted = findDuplicates(catalogue, false);
    EXPECT_THAT(counted.starts, ElementsAre(0, 2, 4));
    EXPECT_THAT(counted.songs, ElementsAre(0, 4, 1, 3));
}

// A playlist's header and remarks, and empty lines, are in the catalogue
// but are no songs: never a group, never in a collection's export.
TEST(Duplicates, LinesThatAreNoSongsAreNeverDuplicatesNorExported)
{
    const Catalogue catalogue = catalogueOf({
        {CollectionKind::Playlist, "Uno", true, "#EXTM3U\r\n#EXTINF:1,a\r\nC:\\a.mp3\r\n\r\n"},
        {CollectionKind::Playlist, "Due", true, "#EXTM3U\r\n#EXTINF:1,a\r\n\r\nC:\\b.mp3\r\n"},
    });
    EXPECT_TRUE(findDuplicates(catalogue, true).songs.empty());
    EXPECT_THAT(exporting::songsOf(catalogueOf({{CollectionKind::Playlist, "Uno", true,
                                                "#EXTM3U\r\n#EXTINF:1,a\r\nC:\\a.mp3\r\n\r\n"}})),
                ElementsAre(2u));
}

TEST(Duplicates, ManySongsWithOneKeyAndNone)
{
    QByteArray lines;
    for (int i = 0; i < 100000; ++i)
        lines += "Disco " + QByteArray::number(i % 7) + "\\Same\\song.mp3\r\n";
    lines += "unico.mp3\r\n";
    const Catalogue catalogue = catalogueOf({{CollectionKind::Cd, "Tanti", true, lines}});
    const DuplicateGroups groups = findDuplicates(catalogue, true);
    ASSERT_EQ(groups.groupCount(), 1u);
    ASSERT_EQ(groups.songs.size(), 100000u);
    EXPECT_TRUE(std::is_sorted(groups.songs.begin(), groups.songs.end()));

    EXPECT_EQ(
        findDuplicates(catalogueOf({{CollectionKind::Cd, "", true, "a\\b.mp3\r\nb\\b.mp3\r\n"}}), true).groupCount(),
        0u);
}

// --- The richer search --------------------------------------------------------

TEST(AccentFolding, EveryListedLetterAndItsCapitalToThePlainLetter)
{
    EXPECT_EQ(foldAccents("àáâäèéêëìíòóôöùúûüçñ"), "aaaaeeeeiioooouuuucn");
    EXPECT_EQ(foldAccents("ÀÁÂÄÈÉÊËÌÍÒÓÔÖÙÚÛÜÇÑ"), "aaaaeeeeiioooouuuucn");
    // Letters not in the table, and everything else, stay as they are.
    EXPECT_EQ(foldAccents("ãåîïõøýÿß Perché"), "ãåîïõøýÿß Perche");
}

TEST(RichSearch, WordsAndAccentsAsATable)
{
    const Catalogue catalogue = catalogueOf({
        {CollectionKind::Cd, "Uno", true,
         "Vasco\\Live 1985\\Albachiara.mp3\r\nMusica\\Perch\xc3\xa9.mp3\r\nMusica\\Perche.mp3\r\n"
         "Citt\xe0 vuota.mp3\r\n"}, // Windows-1252 "Città"
        {CollectionKind::Cd, "Due", false, "Vasco\\Studio\\Albachiara.mp3\r\n"},
    });
    const struct {
        const char *text;
        bool words, accents, all;
        std::vector<std::uint32_t> found;
    } cases[] = {
        {"live vasco", true, false, false, {0}},
        {"vasco albachiara", true, false, true, {0, 4}},
        {"  vasco   live  ", true, false, false, {0}},
        {"live vasco", false, false, false, {}}, // plain: the text as a whole
        {"perche", false, true, false, {1, 2}},
        {"PERCHÉ", false, true, false, {1, 2}},
        {"perché", false, false, false, {1}}, // plain: only the accented one
        {"citta", false, true, false, {3}},   // the Windows-1252 line, read as text
        {"città vuota", true, true, false, {3}},
        {"vuota CITTÀ", true, true, false, {3}},
        {" ", true, false, false, {0, 3}}, // blanks alone: the plain text
        {"a\nb", false, true, false, {}},  // a path holds no line end
    };
    for (const auto &c : cases) {
        const SearchQuery query{QString::fromUtf8(c.text), c.all, c.words, c.accents};
        EXPECT_THAT(searchSongs(catalogue, query), ElementsAreArray(c.found)) << c.text;
    }
}

// --- The tags ------------------------------------------------------------------

TEST(TagSearch, ArtistTitleAlbumAndGenreBesideThePath)
{
    Catalogue catalogue = catalogueOf({
        {CollectionKind::Cd, "Uno", true, "Track01.mp3\r\nTrack02.mp3\r\nVasco\\live.mp3\r\n"},
        {CollectionKind::Cd, "Fuori", false, "Track01.mp3\r\n"},
    });
    catalogue.setTagLine(0, "Vasco Rossi\tAlbachiara\tNon siamo mica\t1979\tRock\t3\t263\t192");
    catalogue.setTagLine(1, "Mina\tCitt\xc3\xa0 vuota\t\t1963\tPop\t\t\t");
    catalogue.setTagLine(3, "Vasco Rossi\tSiamo solo noi\t\t\t\t\t\t");
    const struct {
        const char *text;
        bool words, accents, all;
        std::vector<std::uint32_t> found;
    } cases[] = {
        {"vasco", false, false, false, {0, 2}},                                      // by its tags, and by its path
        {"vasco", false, false, true, {0, 2, 3}}, {"1979", false, false, true, {}},  // the year is no text searched
        {"263", false, false, true, {}},          {"rock", false, false, true, {0}}, // the genre
        {"citta", false, true, true, {1}},        {"mina vuota", true, false, true, {1}}, // words from two fields
        {"vasco live", true, false, true, {2}},   {"A\tB", false, false, true, {}},
    };
    for (const auto &c : cases) {
        const SearchQuery query{QString::fromUtf8(c.text), c.all, c.words, c.accents, true};
        EXPECT_THAT(searchSongs(catalogue, query), ElementsAreArray(c.found)) << c.text;
    }
    // Without the choice the search is the path's alone.
    EXPECT_THAT(searchSongs(catalogue, {QStringLiteral("mina"), true, false, false, false}), ::testing::IsEmpty());

    const SongTags tags = catalogue.tags(0);
    EXPECT_EQ(tags,
              (SongTags{QStringLiteral("Vasco Rossi"), QStringLiteral("Albachiara"), QStringLiteral("Non siamo mica"),
                        QStringLiteral("Rock"), 1979, 3, 263, 192}));
    EXPECT_TRUE(catalogue.tags(2).empty());
    EXPECT_TRUE(catalogue.tags(3).album.isEmpty());
}

// --- Export formats -------------------------------------------------------------

std::string written(exporting::Format format, const std::vector<exporting::Row> &rows,
                    exporting::HostPathOf hostPath = {})
{
    std::string out;
    exporting::Writer writer(
        format, {QStringLiteral("CD 1: <Primo> & \"altro\""), QStringLiteral("2 canzoni"), std::move(hostPath)},
        [&](std::string &part) { out += part; });
    for (const exporting::Row &row : rows)
        writer.add(row);
    writer.finish();
    return out;
}

const std::vector<exporting::Row> kAwkward = {
    {"CD", "Primo, \"il\" <migliore> & co", "Musica\\a,b.mp3"},
    {"Playlist", "Tab\there\r\nriga", "C:\\x\"y.mp3"},
};

TEST(ExportFormats, TextWithTabsIsTheCommandLinesOutput)
{
    EXPECT_EQ(written(exporting::Format::Tsv, kAwkward),
              "CD\tPrimo, \"il\" <migliore> & co\tMusica\\a,b.mp3\n"
              "Playlist\tTab\\there\\r\\nriga\tC:\\x\"y.mp3\n"
              "2 canzoni\n");
}

TEST(ExportFormats, CsvQuotesWhatMustBeQuotedWithCrLf)
{
    EXPECT_EQ(written(exporting::Format::Csv, kAwkward),
              "Posizione,Titolo,Canzone\r\n"
              "CD,\"Primo, \"\"il\"\" <migliore> & co\",\"Musica\\a,b.mp3\"\r\n"
              "Playlist,\"Tab\there\r\nriga\",\"C:\\x\"\"y.mp3\"\r\n");
}

TEST(ExportFormats, M3u8LeavesOutSongsWithNoPathHere)
{
    std::string out;
    exporting::Writer writer(exporting::Format::M3u8,
                             {QString(), QString(),
                              [](std::string_view path) {
        return path.rfind("C:", 0) == 0 ? std::optional<QByteArray>("/home/u/x.mp3") : std::nullopt;
                              }},
                             [&](std::string &part) { out += part; });
    writer.add({"Playlist", "Riga\r\ndue", "C:\\x.mp3"});
    writer.add({"File", "", "C:\\Musica\\senza titolo.mp3"});
    writer.add({"CD", "Disco", "Musica\\a.mp3"});
    writer.finish();
    EXPECT_EQ(out,
              "#EXTM3U\n"
              "#EXTINF:-1,Riga  due\n/home/u/x.mp3\n"
              "#EXTINF:-1,senza titolo.mp3\n/home/u/x.mp3\n");
    EXPECT_EQ(writer.leftOut(), 1u);
}

TEST(ExportFormats, HtmlEscapesEveryText)
{
    const std::string page = written(exporting::Format::Html, kAwkward);
    EXPECT_THAT(page,
                ::testing::StartsWith("<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
                                      "<title>CD 1: &lt;Primo&gt; &amp; &quot;altro&quot;</title>"));
    EXPECT_THAT(
        page,
        ::testing::HasSubstr("<tr><td>CD</td><td>Primo, &quot;il&quot; &lt;migliore&gt; &amp; co</td>"
                             "<td>Musica\\a,b.mp3</td></tr>\n"
                             "<tr><td>Playlist</td><td>Tab\\there\\r\\nriga</td><td>C:\\x&quot;y.mp3</td></tr>\n"));
    EXPECT_THAT(page, ::testing::EndsWith("</tbody>\n</table>\n<p>2 canzoni</p>\n</body>\n</html>\n"));
}

TEST(ExportFormats, NamesAndFileExtensions)
{
    EXPECT_EQ(exporting::formatNamed(QStringLiteral("csv")), exporting::Format::Csv);
    EXPECT_EQ(exporting::formatNamed(QStringLiteral("CSV")), std::nullopt);
    EXPECT_EQ(exporting::formatOfFile(QStringLiteral("C:\\a\\Lista.M3U8")), exporting::Format::M3u8);
    EXPECT_EQ(exporting::formatOfFile(QStringLiteral("pagina.htm")), exporting::Format::Html);
    EXPECT_EQ(exporting::formatOfFile(QStringLiteral("senza")), std::nullopt);
    EXPECT_EQ(exporting::fileFilters().size(), 4);
}

TEST(ExportFormats, SafeFileNamesAsATable)
{
    const struct {
        const char16_t *title;
        const char16_t *name;
    } cases[] = {
        {u"CD 1: Rock uno", u"CD 1 - Rock uno"},
        {u"Playlist 2: Estate", u"Playlist 2 - Estate"},
        {u"Singole canzoni", u"Singole canzoni"},
        {u"[cartella] Scaricati", u"[cartella] Scaricati"},
        {u"AC/DC", u"AC-DC"},
        {u"a\\b/c:d*e?f\"g<h>i|j", u"a-b-c-d-e-f-g-h-i-j"},
        {u"Rock :: <live> ", u"Rock - live"},
        {u"Riga\tdue\r\nfine\x7f\x85.", u"Riga-due-fine"},
        {u"  Vol. 2 ...  ", u"Vol. 2"},
        {u"Tanti    spazi", u"Tanti spazi"},
        {u"?*", u"Senza titolo"},
        {u"", u"Senza titolo"},
        {u"con", u"con_"},
        {u"COM1.tar", u"COM1_.tar"},
        {u"Console", u"Console"},
        {u"Città d'estate", u"Città d'estate"},
    };
    for (const auto &c : cases) {
        const QString title = QString::fromUtf16(c.title);
        EXPECT_EQ(exporting::safeFileName(title), QString::fromUtf16(c.name)) << qPrintable(title);
    }
}

TEST(ExportFormats, SafeFileNamesStopAt200BytesOfUtf8WithoutSplittingALetter)
{
    const QString accents = QString(150, u'è');
    EXPECT_EQ(exporting::safeFileName(accents), QString(100, u'è'));
    const QString notes = QString::fromUtf16(u"\U0001F3B5").repeated(60); // four bytes, two UTF-16 units each
    EXPECT_EQ(exporting::safeFileName(notes), QString::fromUtf16(u"\U0001F3B5").repeated(50));
    EXPECT_EQ(exporting::safeFileName(QString(198, u'a') + QStringLiteral(" .b")), QString(198, u'a'));
}

} // namespace
