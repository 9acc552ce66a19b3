// The search as the user types: a search dropped is never shown, the rows
// that come are those the whole search finds, the window's thread never
// waits for a search.

#include "catalogue/Catalogue.h"
#include "catalogue/SearchResultsModel.h"
#include "ui/TypingSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::uint32_t>;

// 150,000 songs, three slices of the search: a rare word in one song in a
// thousand, "mare" in one in three, an accented word in one in ten; CD 8
// counts in no statistics.
std::shared_ptr<const Catalogue> songs()
{
    auto catalogue = std::make_shared<Catalogue>();
    for (int cd = 0; cd < 30; ++cd) {
        catalogue->beginCollection(CollectionKind::Cd, QStringLiteral("CD %1").arg(cd + 1), cd != 7, cd + 1);
        for (int song = 0; song < 5000; ++song) {
            const int n = cd * 5000 + song;
            std::string path = "Disco" + std::to_string(cd) + "\\Brano " + std::to_string(n);
            if (n % 3 == 0)
                path += " mare";
            if (n % 1000 == 17)
                path += " Quetzal";
            if (n % 10 == 4)
                path += " citt\xc3\xa0";
            path += ".mp3";
            catalogue->appendSong(path.data(), path.size());
        }
    }
    return catalogue;
}

class TypingSearchTest : public ::testing::Test {
protected:
    TypingSearchTest()
        : typing(model, [this](const QString &text) { outcomes.push_back(text); })
    {
        // Every state the list goes through.
        const auto record = [this] { shown.push_back(model.songs()); };
        QObject::connect(&model, &QAbstractItemModel::modelReset, record);
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, record);
    }

    // Runs the window's events until the last search is on show.
    void waitShown()
    {
        QElapsedTimer timer;
        timer.start();
        while (typing.busy() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(typing.busy());
    }

    // Everything the searching thread sent is taken in.
    void drain()
    {
        ASSERT_TRUE(typing.waitIdle(60000));
        QCoreApplication::processEvents();
    }

    void type(const QString &text, SearchQuery query = {})
    {
        query.text = text;
        typing.start(catalogue, query);
    }

    const std::shared_ptr<const Catalogue> catalogue = songs();
    SearchResultsModel model;
    std::vector<QString> outcomes;
    std::vector<Rows> shown;
    TypingSearch typing;
};

bool isPrefix(const Rows &part, const Rows &whole)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// A search whose rows were found and sent before the next keystroke still
// never shows them: the list only ever holds the last text's rows.
TEST_F(TypingSearchTest, OnlyTheLastTextsRowsEverShow)
{
    type(QStringLiteral("m"));
    ASSERT_TRUE(typing.waitIdle(60000)); // "m" found and sent, not yet taken in
    type(QStringLiteral("ma"));
    type(QStringLiteral("mar"));
    type(QStringLiteral("quetzal"));
    waitShown();
    const Rows expected = searchSongs(*catalogue, SearchQuery{QStringLiteral("quetzal")});
    ASSERT_EQ(expected.size(), 145u);
    EXPECT_EQ(model.songs(), expected);
    for (const Rows &rows : shown)
        EXPECT_TRUE(isPrefix(rows, expected)) << rows.size() << " rows shown of another search";
    EXPECT_EQ(outcomes.back(), QStringLiteral("Trovate 145 canzoni su 145000"));
    for (const QString &outcome : outcomes)
        EXPECT_TRUE(outcome == QStringLiteral("Ricerca in corso ...") || outcome == outcomes.back())
            << outcome.toStdString();
}

TEST_F(TypingSearchTest, ADroppedSearchShowsNothing)
{
    type(QStringLiteral("mare"));
    typing.cancel();
    EXPECT_FALSE(typing.busy());
    drain();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(model.rowCount(), 0);
}

// Letter by letter, each search waited for (narrowed among the songs of the
// one before when it can be) and each typed at once, for every choice: the
// rows are those the whole search finds, the count that of "Cerca".
TEST_F(TypingSearchTest, TypedLetterByLetterFindsWhatTheWholeSearchFinds)
{
    const QString text = QStringLiteral("mare quetzal");
    for (int choices = 0; choices < 8; ++choices) {
        SearchQuery query;
        query.all = (choices & 1) != 0;
        query.words = (choices & 2) != 0;
        query.accents = (choices & 4) != 0;
        for (const bool waitEach : {true, false}) {
            for (qsizetype length = 1; length <= text.size(); ++length) {
                type(text.left(length), query);
                if (!waitEach && length < text.size())
                    continue;
                waitShown();
                query.text = text.left(length);
                const Rows expected = searchSongs(*catalogue, query);
                ASSERT_EQ(model.songs(), expected) << query.text.toStdString() << " choices " << choices;
                EXPECT_EQ(outcomes.back(), searchSummary(expected.size(), catalogue->count(query.all)));
            }
        }
    }
    // Accents and words change what is found: the table tells them apart.
    type(QStringLiteral("citta"), SearchQuery{QString(), false, false, true, false});
    waitShown();
    EXPECT_EQ(model.songs().size(), 14500u);
    type(QStringLiteral("quetzal mare"), SearchQuery{QString(), true, true, false, false});
    waitShown();
    EXPECT_EQ(model.songs().size(), 50u);
}

// The keystroke's search runs elsewhere: when it returns the list holds none
// of its rows yet, they come through the window's events.
TEST_F(TypingSearchTest, TheKeystrokeReturnsBeforeTheRowsCome)
{
    type(QStringLiteral("mare"));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(typing.busy());
    ASSERT_TRUE(typing.waitIdle(60000));
    EXPECT_EQ(model.rowCount(), 0);
    waitShown();
    EXPECT_EQ(model.songs().size(), 48333u); // "mare" in one song in three, CD 8 left out
}

// The list holds a batch of the rows found, and more as the user scrolls to
// its end: a million rows cost the window no more than a few screens.
TEST_F(TypingSearchTest, TheRowsFillInAsTheListScrolls)
{
    QTableView view;
    view.setModel(&model);
    view.resize(500, 300);
    view.show();
    type(QStringLiteral("mare"));
    waitShown();
    const int first = model.rowCount();
    EXPECT_GT(first, 20);
    EXPECT_LT(std::size_t(first), model.songs().size());
    EXPECT_EQ(model.index(first - 1, 2).data().toString(), catalogue->path(model.songs()[std::size_t(first) - 1]));
    for (int turn = 0; turn < 5; ++turn) {
        view.scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_GT(model.rowCount(), first);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(std::size_t(model.rowCount()), model.songs().size());
    EXPECT_EQ(model.index(model.rowCount() - 1, 2).data().toString(), catalogue->path(model.songs().back()));
}

} // namespace
