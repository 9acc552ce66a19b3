/*
 * Checks the catalogue in memory, the searches over it and the table model that shows their
 * results. Songs are numbered from 0 through all the collections in the order they were appended,
 * and a search gives back those numbers in rising order. The faster searches, which work on blocks
 * or on a part of the catalogue, are compared with slow and plain ones written out in the tests,
 * on random or hand-picked paths. Tag lines are attached to songs by the same numbers. The model
 * takes a catalogue together with such a list of numbers and looks up each row's text from them.
 */
#include "catalogue/Catalogue.h"
#include "catalogue/SearchQuery.h"
#include "catalogue/SearchResultsModel.h"
#include "platform/ContentHash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A catalogue of one collection per entry of `collections`, each a list of paths.
struct Collection {
    CollectionKind kind;
    QString title;
    // False for a collection left out of the statistics; its songs keep their numbers all the
    // same.
    bool inStats;
    QStringList paths;
};

// A song goes to the collection begun last, so each collection must be begun before its paths are
// appended. The empty ones are begun too and take up a collection number.
Catalogue build(const std::vector<Collection> &collections)
{
    Catalogue c;
    for (const Collection &col : collections) {
        c.beginCollection(col.kind, col.title, col.inStats);
        for (const QString &p : col.paths)
            c.appendSong(p);
    }
    return c;
}

// Turns song numbers back into paths, so that a failed check shows names and not numbers.
QStringList paths(const Catalogue &c, const std::vector<std::uint32_t> &rows)
{
    QStringList out;
    for (auto r : rows)
        out << c.path(r);
    return out;
}

TEST(Search, FoldsOnlyAsciiLettersAndSearchesOnlyThePath)
{
    // The title holds both "Rock" and "MP3", so a search that looked at titles would also find
    // nota.wma below.
    const Catalogue c = build({
        {CollectionKind::Cd,
         QStringLiteral("Rock MP3"),
         true,
         {QStringLiteral("Musica\\brano.mp3"), QStringLiteral("Musica\\Brano.MP3"), QStringLiteral("Musica\\nota.wma"),
          QStringLiteral("Città\\È qui.ogg"), QStringLiteral("città\\è qui.ogg"), QStringLiteral("Due parole.mp3")}},
    });
    struct Case {
        QString text;
        QStringList expected;
    };
    // "CITTà" finds both spellings because its capitals are folded and its "à" is the same letter;
    // "CITTÀ" finds neither. The star in "*.mp3" is a plain character and not a wildcard.
    const std::vector<Case> cases = {
        {QStringLiteral("MP3"),
         {QStringLiteral("Musica\\brano.mp3"), QStringLiteral("Musica\\Brano.MP3"), QStringLiteral("Due parole.mp3")}},
        {QStringLiteral("bRaNo"), {QStringLiteral("Musica\\brano.mp3"), QStringLiteral("Musica\\Brano.MP3")}},
        // Accented letters are not folded: È finds only È.
        {QStringLiteral("È"), {QStringLiteral("Città\\È qui.ogg")}},
        {QStringLiteral("CITTÀ"), {}},
        {QStringLiteral("CITTà"), {QStringLiteral("Città\\È qui.ogg"), QStringLiteral("città\\è qui.ogg")}},
        {QStringLiteral(" "),
         {QStringLiteral("Città\\È qui.ogg"), QStringLiteral("città\\è qui.ogg"), QStringLiteral("Due parole.mp3")}},
        // A CD song's path has no drive letter, and the title is never searched.
        {QStringLiteral("d:"), {}},
        {QStringLiteral("Rock"), {}},
        {QStringLiteral("*.mp3"), {}},
        {QStringLiteral("mp3\nDue"), {}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(paths(c, c.search(k.text, true)), k.expected) << k.text.toStdString();
}

TEST(Search, StatisticsSongsLeaveExcludedCollectionsOutAndRowsKeepCatalogueOrder)
{
    // The songs are numbered 0 for the folder, 1 and 2 for the excluded CD, 3 and 4 for the
    // playlist and 5 for the single song.
    const Catalogue c = build({
        {CollectionKind::Folder, QStringLiteral("Scaricati"), true, {QStringLiteral("E:\\Scaricati\\a.mp3")}},
        {CollectionKind::Cd, QStringLiteral("Escluso"), false, {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}},
        {CollectionKind::Playlist,
         QStringLiteral("Lista"),
         true,
         {QStringLiteral("C:\\a.mp3"), QStringLiteral("C:\\a.mp3")}},
        {CollectionKind::File, QStringLiteral("Singola"), true, {QStringLiteral("C:\\Varie\\a.mp3a.mp3")}},
    });
    EXPECT_EQ(c.allCount(), 6u);
    EXPECT_EQ(c.statCount(), 4u);
    const auto stats = c.search(QStringLiteral("a.mp3"), false);
    // The same path twice in a playlist gives two rows, 3 and 4, while song 5, which holds the
    // text twice, gives one. Song 1 matches too but is excluded, and shows up in the full search
    // below.
    EXPECT_EQ(stats, (std::vector<std::uint32_t>{0, 3, 4, 5}));
    const auto all = c.search(QStringLiteral("a.mp3"), true);
    EXPECT_EQ(all, (std::vector<std::uint32_t>{0, 1, 3, 4, 5}));
    EXPECT_EQ(c.entry(1).kind, CollectionKind::Cd);
    EXPECT_EQ(c.entry(1).title, QStringLiteral("Escluso"));
    EXPECT_EQ(c.entry(0).kind, CollectionKind::Folder);
    EXPECT_EQ(c.entry(5).kind, CollectionKind::File);
}

TEST(Search, EmptyCatalogueAndEmptyPathsFindNothingWrong)
{
    EXPECT_TRUE(Catalogue().search(QStringLiteral("a"), true).empty());
    const Catalogue c = build({{CollectionKind::Cd, QString(), true, {QString(), QStringLiteral("x"), QString()}}});
    // The empty path before it still takes number 0, so "x" is song 1.
    EXPECT_EQ(c.search(QStringLiteral("x"), true), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(c.search(QStringLiteral("xx"), true).empty());
}

// The block search looks at 16 bytes at a time; compare it with a plain
// search on random paths of every length, needles at every position.
TEST(Search, AgreesWithAPlainSearchOnRandomPaths)
{
    // A fixed seed, so a failure comes back on the next run.
    QRandomGenerator rng(20261215);
    // The characters @ [ ` { are the neighbours of A, Z, a and z. "@" and "`" are 32 apart, as are
    // "[" and "{", so a fold one character too wide would take them for the same and find too
    // much.
    const char alphabet[] = "aAbB.\\ 3Mpz@[`{";
    QStringList all;
    Catalogue c;
    c.beginCollection(CollectionKind::Cd, QStringLiteral("t"), true);
    for (int i = 0; i < 400; ++i) {
        // From 0 to 39 characters: empty paths, paths shorter than a block of 16, and paths over
        // two blocks long.
        const int len = int(rng.bounded(40));
        QString p;
        // The size of the array less one, to leave out the NUL that ends it.
        for (int k = 0; k < len; ++k)
            p += QLatin1Char(alphabet[rng.bounded(int(sizeof alphabet - 1))]);
        all << p;
        c.appendSong(p);
    }
    // The plain fold to compare with: A to Z move up by 32, so "B" (66) becomes "b" (98), and the
    // rest stays.
    auto fold = [](QString s) {
        for (QChar &ch : s)
            if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
                ch = QChar(ch.unicode() + 32);
        return s;
    };
    for (int n = 0; n < 300; ++n) {
        const QString &source = all[rng.bounded(int(all.size()))];
        // An empty path has no piece to cut out, so that round is passed over.
        if (source.isEmpty())
            continue;
        const int from = int(rng.bounded(int(source.size())));
        // At least one character and at most what is left after `from`: in a path of 10 with
        // `from` at 7, a length of 1 to 3. The text searched for is thus never empty and is found
        // at least in its own path.
        const int len = 1 + int(rng.bounded(int(source.size() - from)));
        QString needle = source.mid(from, len);
        // About half the searches are put in capitals, so that the folding is tried and not just
        // the comparing.
        if (rng.bounded(2))
            needle = needle.toUpper();
        std::vector<std::uint32_t> expected;
        for (int i = 0; i < all.size(); ++i)
            if (fold(all[i]).contains(fold(needle)))
                expected.push_back(std::uint32_t(i));
        ASSERT_EQ(c.search(needle, true), expected) << needle.toStdString();
    }
}

// A part of the catalogue searched finds what the whole search finds in that
// part, whatever the choices: the typing search cuts the catalogue in slices.
TEST(Search, APartFindsWhatTheWholeFindsThere)
{
    // Songs 0 to 2 are the first CD's, 3 and 4 the excluded one's, and 5 to 7 the playlist's. Song
    // 4 has an empty path.
    Catalogue c = build({
        {CollectionKind::Cd,
         QStringLiteral("Uno"),
         true,
         {QStringLiteral("Musica\\Perché.mp3"), QStringLiteral("Rock\\uno mare.mp3"), QStringLiteral("città.ogg")}},
        {CollectionKind::Cd, QStringLiteral("Escluso"), false, {QStringLiteral("mare\\PERCHÉ uno.mp3"), QString()}},
        {CollectionKind::Playlist,
         QStringLiteral("Lista"),
         true,
         {QStringLiteral("C:\\perche.mp3"), QStringLiteral("C:\\Mare Uno.wma"), QStringLiteral("C:\\x.mp3")}},
    });
    // A tag line has eight fields with tabs between them: the artist comes first and the track
    // number sixth. Songs 1, 3, 4, 5 and 7 stay without tags.
    c.setTagLine(0, "Lucio\tVento\tCielo\t2004\tPop\t1\t185\t128");
    c.setTagLine(2, "Città\tMare\tUno\t1999\tJazz\t2\t100\t192");
    c.setTagLine(6, "Perché\tx\tx\t1999\tRock\t3\t100\t192");
    const std::size_t songs = c.allCount();
    // Each part runs from its first song up to but not including its end. {3, 3} is empty, and {1,
    // 4} begins inside one collection and ends inside the next.
    const std::pair<std::size_t, std::size_t> parts[] = {{0, songs}, {1, 4}, {3, 3}, {2, songs}, {0, 1}, {5, songs}};
    for (const char *text :
         {"mare", "perche", "perché", "uno mare", "CITTA", "pop", " ", "mp3", "mare\\perche", "\r"}) {
        // The four bits of `choices` go through all 16 combinations of the query's switches.
        for (int choices = 0; choices < 16; ++choices) {
            // In order, as the checks at the end show: search the excluded songs too, take the
            // words in any order, let accented letters match plain ones, and search the tags as
            // well.
            const SearchQuery query{QString::fromUtf8(text), (choices & 1) != 0, (choices & 2) != 0, (choices & 4) != 0,
                                    (choices & 8) != 0};
            const std::vector<std::uint32_t> whole = searchSongs(c, query);
            // The whole search finds what a look at each song finds.
            std::vector<std::uint32_t> eachSong;
            // One matcher serves all the songs of a query, asked in rising order, which gives a
            // list that can be compared directly with the whole search.
            SongMatcher matcher(c, query);
            for (std::uint32_t song = 0; song < songs; ++song) {
                if (matcher.matches(song))
                    eachSong.push_back(song);
            }
            EXPECT_EQ(whole, eachSong) << text << " choices " << choices;
            for (const auto &[first, end] : parts) {
                std::vector<std::uint32_t> expected;
                // What the part should find is cut out of the whole result, so the numbers a part
                // gives back are still those of the whole catalogue and do not start again from 0.
                std::copy_if(whole.begin(), whole.end(), std::back_inserter(expected),
                             [&](std::uint32_t song) { return song >= first && song < end; });
                EXPECT_EQ(searchSongs(c, query, first, end), expected)
                    << text << " choices " << choices << " part " << first << "-" << end;
            }
        }
    }
    // The table means something: each choice changes what is found.
    EXPECT_EQ(searchSongs(c, {QStringLiteral("perche"), true, false, true, false}),
              (std::vector<std::uint32_t>{0, 3, 5}));
    // Song 1 has "uno mare" as written and song 6 has "Mare Uno", found because the order of the
    // words is free. Song 3 holds both words as well but is excluded.
    EXPECT_EQ(searchSongs(c, {QStringLiteral("uno mare"), false, true, false, false}),
              (std::vector<std::uint32_t>{1, 6}));
    // No path holds "pop"; it is the genre in the tags of song 0.
    EXPECT_EQ(searchSongs(c, {QStringLiteral("pop"), false, false, false, true}), (std::vector<std::uint32_t>{0}));
}

TEST(Search, Summary)
{
    EXPECT_EQ(searchSummary(0, 120), QStringLiteral("Nessun risultato trovato."));
    EXPECT_EQ(searchSummary(3, 120), QStringLiteral("Trovate 3 canzoni su 120"));
    // Large numbers are written without separators between the thousands.
    EXPECT_EQ(searchSummary(1000000, 1000000), QStringLiteral("Trovate 1000000 canzoni su 1000000"));
}

// Each song's collection is found from where the collections begin: empty
// collections among them, one left out of the statistics past 64 songs.
TEST(Catalogue, EachSongsCollectionAmongEmptyOnes)
{
    // Seventy songs make the excluded collection run from song 2 to song 71, across the 64th, with
    // one more counted song after it.
    QStringList many;
    for (int i = 0; i < 70; ++i)
        many << QStringLiteral("f%1.mp3").arg(i);
    const Catalogue c = build({
        {CollectionKind::Cd, QStringLiteral("Vuoto"), true, {}},
        {CollectionKind::Cd, QStringLiteral("Uno"), true, {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}},
        {CollectionKind::Playlist, QStringLiteral("Vuota"), false, {}},
        {CollectionKind::Playlist, QStringLiteral("Molti"), false, many},
        {CollectionKind::Cd, QStringLiteral("Ultimo"), true, {QStringLiteral("z.mp3")}},
    });
    // The first and last songs on both sides of each boundary: 1 and 2 have an empty collection
    // between them, 71 and 72 do not.
    const std::vector<std::pair<std::size_t, const char *>> songs = {
        {0, "Uno"}, {1, "Uno"}, {2, "Molti"}, {71, "Molti"}, {72, "Ultimo"}};
    for (const auto &[song, title] : songs) {
        EXPECT_EQ(c.title(song), QString::fromUtf8(title)) << song;
        EXPECT_EQ(c.inStats(song), std::string_view(title) != "Molti") << song;
    }
    // Empty collections are numbered too: "Vuoto" is 0, "Uno" 1, "Vuota" 2, "Molti" 3 and "Ultimo"
    // 4.
    EXPECT_EQ(c.collectionOf(72), 4u);
    // The empty "Vuota" begins at song 2, the same number at which "Molti" begins after it.
    EXPECT_EQ(c.firstSongOf(2), 2u);
    EXPECT_EQ(c.statCount(), 3u);
    EXPECT_THAT(c.search(QStringLiteral("mp3"), false), ::testing::ElementsAre(0, 1, 72));
}

// The load works out each list file's hash in its scan of the lines: the
// same as the hash of the whole bytes at every length around the scan's
// blocks of 64, a NUL (where the lines end) included.
TEST(CatalogueTags, ListFileHashWorkedOutInTheScan)
{
    std::string text;
    for (int i = 0; text.size() < 300; ++i)
        text += "Musica\\" + std::to_string(i) + ".mp3\r\n";
    std::string withNul = text;
    // Byte 70 lies in the second block of 64. From size 127 on, there are bytes after the NUL that
    // no longer count as lines but must still go into the hash.
    withNul[70] = '\0';
    for (const std::string &bytes : {text, withNul}) {
        for (std::size_t size : {0, 1, 7, 8, 63, 64, 65, 127, 128, 129, 200, 300}) {
            // A new catalogue for each size, so nothing appended earlier can play a part.
            Catalogue catalogue;
            catalogue.beginCollection(CollectionKind::Cd, QStringLiteral("Uno"), true);
            std::uint64_t hash = 0;
            catalogue.appendListFile(bytes.data(), size, &hash);
            EXPECT_EQ(hash, ContentHash::of(bytes.data(), size)) << size;
        }
    }
}

// A tag file's body is looked at 64 bytes at a time: lines of every length,
// crossing those blocks, are kept each to its song, and a damaged line or a
// wrong count anywhere leaves the whole body out and what was kept before.
TEST(CatalogueTags, TagFileBodiesKeptLineByLineOrNotAtAll)
{
    const int songs = 40;
    // Three more songs than the body has lines: two before the place where it goes and one after,
    // to show that the neighbours are left alone.
    QStringList names;
    for (int i = 0; i < songs + 3; ++i)
        names << QStringLiteral("song%1.mp3").arg(i);
    std::vector<std::string> lines;
    std::string body;
    for (int i = 0; i < songs; ++i) {
        // Every fifth song untagged; the others' lines from 7 to about 200 bytes.
        lines.push_back(i % 5 == 4 ? std::string()
                                   : std::string(std::size_t(i * 5), 'a') + "\tT\t\t1999\tRock\t" + std::to_string(i)
                                + "\t\t");
        body += lines.back() + '\n';
    }
    Catalogue catalogue = build({{CollectionKind::Cd, QStringLiteral("Uno"), true, names}});
    // The line kept before the damaged bodies are tried; song 0 must still have it at the end.
    catalogue.setTagLine(0, "Prima\t\t\t\t\t\t\t");

    std::string oneTabLess = body;
    // Takes out the first tab in the second half of the body, so many good lines come before the
    // bad one and must be dropped with it.
    oneTabLess.erase(oneTabLess.find('\t', body.size() / 2), 1);
    // For "one line too few" the body is whole but 41 songs are asked for. From song 2 there is
    // room for 41 among the 43, so it is the count that fails and not the space.
    const struct {
        const char *what;
        std::string body;
        std::size_t songs;
    } damaged[] = {
        {"a line a field short", oneTabLess, songs},
        {"the first line a field long", "\t" + body, songs},
        {"one line too many", body + "\n", songs},
        {"one line too few", body, songs + 1},
        {"no last line end", body.substr(0, body.size() - 1), songs},
        {"a line end too many inside", body.substr(0, 100) + "\n" + body.substr(100), songs},
    };
    // All six are tried on the same catalogue and at the same place, so a piece left behind by one
    // would show in the check of the songs after song 0.
    for (const auto &d : damaged) {
        EXPECT_FALSE(catalogue.appendTagLines(2, d.body, d.songs)) << d.what;
        for (int i = 1; i < songs + 3; ++i)
            EXPECT_EQ(catalogue.tagLine(std::size_t(i)), "") << d.what << i;
    }
    // The whole body is accepted where the damaged ones were refused: a refusal does not use up
    // the place.
    ASSERT_TRUE(catalogue.appendTagLines(2, body, songs));
    EXPECT_EQ(catalogue.tagLine(0), "Prima\t\t\t\t\t\t\t");
    EXPECT_EQ(catalogue.tagLine(1), "");
    for (int i = 0; i < songs; ++i)
        EXPECT_EQ(catalogue.tagLine(std::size_t(2 + i)), lines[std::size_t(i)]) << i;
    // The line at place 33 has 33 as its sixth field, the track, and goes to song 35 since the
    // body starts at song 2.
    EXPECT_EQ(catalogue.tags(2 + 33).track, 33);
    // Of the 40 lines, 8 are empty and the first has no "a" at all; the next shortest already has
    // five. That leaves 31.
    EXPECT_THAT(catalogue.searchTags("aaaa"), ::testing::SizeIs(songs - songs / 5 - 1));
    // Lines of the next file go on after them.
    ASSERT_TRUE(catalogue.appendTagLines(std::size_t(songs + 2), "Ultima\t\t\t\t\t\t\t\n", 1));
    EXPECT_EQ(catalogue.tags(std::size_t(songs + 2)).artist, "Ultima");
}

TEST(SearchResultsModel, ShowsKindTitleAndPathAndKeepsItsCatalogue)
{
    // Shared, since the model is to hold the catalogue together with the window.
    auto c = std::make_shared<Catalogue>(build({{CollectionKind::Playlist,
                                                 QStringLiteral("Estate"),
                                                 true,
                                                 {QStringLiteral("C:\\x.mp3"), QStringLiteral("C:\\y.mp3")}}}));
    SearchResultsModel model;
    // Just song 1 matches, so row 0 of the model shows song 1: rows and song numbers are not the
    // same thing.
    model.setResults(c, c->search(QStringLiteral("y"), true));
    c.reset(); // a reload replaces the window's catalogue; the rows stay right
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Playlist"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Estate"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("C:\\y.mp3"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Posizione"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Titolo"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Canzone"));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

// By batches the list has the rows a batch at a time, fetched as it asks,
// each row the song it holds at that place; more rows come within the
// batches fetched. "Cerca"'s rows come whole, as before.
TEST(SearchResultsModel, ByBatchesTheListHasTheRowsItFetched)
{
    auto c = std::make_shared<Catalogue>();
    c->beginCollection(CollectionKind::Cd, QStringLiteral("t"), true);
    for (int n = 0; n < 9000; ++n)
        c->appendSong(QStringLiteral("song %1.mp3").arg(n));
    // Row k holds song 2k + 1, so a row showing the song of its own number would be noticed.
    std::vector<std::uint32_t> odd;
    for (std::uint32_t n = 1; n < 9000; n += 2)
        odd.push_back(n);
    SearchResultsModel model;
    // Connected before any rows are set, so each insertion is recorded, those of extendRows
    // included.
    std::vector<std::pair<int, int>> inserted;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int first, int last) { inserted.emplace_back(first, last); });

    // The first hundred rows fit in one batch, so all of them are there at once and nothing is
    // left to fetch.
    model.setResultsByBatches(c, std::make_shared<const std::vector<std::uint32_t>>(odd.begin(), odd.begin() + 100));
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    // The longer list begins with the same hundred songs. The rows already shown stay, and new
    // ones are added up to the end of the batch.
    model.extendRows(std::make_shared<const std::vector<std::uint32_t>>(odd));
    // The size of a batch is not fixed here: it has to be over 100 and below 4500 for the checks
    // that follow to mean something.
    const int batch = model.rowCount();
    EXPECT_GT(batch, 100);
    EXPECT_LT(batch, 4500);
    // The whole list of songs is given, including the rows not fetched yet.
    EXPECT_EQ(model.songs(), odd);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 4500);
    // Each insertion follows the rows before it, none left out or twice.
    int next = 100;
    // Counting starts at 100, so the first hundred rows must have come without an insertion being
    // signalled. From there each range has to begin right after the last one ended.
    for (const auto &[first, last] : inserted) {
        EXPECT_EQ(first, next);
        next = last + 1;
    }
    EXPECT_EQ(next, 4500);
    EXPECT_EQ(model.data(model.index(4499, 2)).toString(), QStringLiteral("song 8999.mp3"));
    // The row at `batch` is the first one that had to be fetched; it must go on from the song of
    // the row before it.
    EXPECT_EQ(model.data(model.index(batch, 2)).toString(), QStringLiteral("song %1.mp3").arg(2 * batch + 1));

    // The same 4500 rows given the other way are all there at once, even though the model was
    // working by batches until now.
    model.setResults(c, odd);
    EXPECT_EQ(model.rowCount(), 4500);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

} // namespace
