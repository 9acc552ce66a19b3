/*
 * Checks the statistics window of a song archive: its totals, its list of excluded collections,
 * its pie charts, its saved chart preference and its layout. The tests write lists and a config
 * into a temporary archive, build the real form over fake services, work its controls and then
 * read back labels, rows, slices or the bytes of the config. Most of them share one seven-CD
 * archive, so the same numbers (69 songs counted, 34 excluded) come back from test to test. The
 * archive has to be written before the form is opened, and a dialog's answer has to be set before
 * the click that asks the question. The last test reaches the form through the main window
 * instead.
 */
#include "collections/CollectionEdit.h"
#include "platform/PathMapping.h"
#include "store/IniFile.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/ModelRows.h"
#include "tests/support/TempArchive.h"
#include "tests/ui/DialogSupport.h"
#include "tests/ui/FakeServices.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/PieChartView.h"
#include "ui/frmStatisticheUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include "store/TagFile.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QApplication>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Seven CDs of 10 songs (the first of 15), CD 1 excluded; five playlists of 3
// songs, playlists 2 and 5 excluded with 12 and 7 songs; patterns for mp3,
// wma and ogg.
QByteArray sevenCds(const TempArchive &arch, const QByteArray &more = {})
{
    // Three patterns are configured, which is where the "[ 3 ]" among the general figures comes
    // from.
    QByteArray config = "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\nest3=*.ogg\r\n[TITOLI-CD]\r\n";
    for (int n = 1; n <= 7; ++n) {
        config += "cd" + QByteArray::number(n) + "=Disco " + QByteArray::number(n) + "\r\n";
        QByteArray list;
        // Every fifth song is a wma, so a CD of 10 holds 8 mp3 and 2 wma, and CD 1 with its 15
        // holds 12 and 3. The six included CDs together give 48 mp3 and 12 wma, the counts the
        // charts and pattern tests expect.
        for (int i = 0; i < (n == 1 ? 15 : 10); ++i)
            list += "Musica\\" + QByteArray::number(n) + "-" + QByteArray::number(i) + (i % 5 == 4 ? ".wma" : ".mp3")
                + "\r\n";
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), list);
    }
    config += "[TITOLI-PLAYLIST]\r\n";
    for (int n = 1; n <= 5; ++n) {
        config += "pl" + QByteArray::number(n) + "=Lista " + QByteArray::number(n) + "\r\n";
        // Playlists 1, 3 and 4 give the 9 ogg songs that count; the excluded 2 and 5 give 12 + 7 =
        // 19. With the 15 songs of CD 1 the excluded total is 34.
        const int songs = n == 2 ? 12 : n == 5 ? 7 : 3;
        QByteArray list;
        for (int i = 0; i < songs; ++i)
            list += "C:\\Liste\\" + QByteArray::number(n) + "-" + QByteArray::number(i) + ".ogg\r\n";
        arch.writeData(QStringLiteral("plfile_%1.dat").arg(n), list);
    }
    // The title kept with the exclusion of CD 1 differs from its "Disco 1" above, so a row reading
    // "Rock = Live" must come from this entry, and its own equals sign checks that the value is
    // split from the key at the first one. The CD exclusions stand last so that `more` can either
    // add entries to them or start a section of its own.
    config += "[ESCLUDI-PLAYLIST]\r\npl2=Lista 2\r\npl5=Lista 5\r\n[ESCLUDI-CD]\r\ncd1=Rock = Live\r\n" + more;
    arch.writeConfig(config);
    return config;
}

// Fixture for the tests that open the form directly. The archive and the fake dialogs come from
// the base class; the fixture adds the window and helpers that turn its widgets into string lists,
// so that one comparison covers a whole state.
class StatisticsWindowTest : public ::testing::Test, protected FakeServices {
protected:
    StatisticsWindowTest() { arch.makeFolder(QStringLiteral("data")); }

    // Builds the new form before the assignment destroys the one held so far, so a reference
    // returned by an earlier call dangles after the next one. Tests that open twice go on through
    // `window` or the new reference.
    TfrmStatistiche &open()
    {
        window = std::make_unique<TfrmStatistiche>(services());
        window->show();
        return *window;
    }

    // A row reads number, kind, title and song count joined by bars, as in "2|Playlist|Lista
    // 2|12", in the order the model gives them and after the filter.
    QStringList rows() const { return modelRows(*window->lista->model()); }

    // The figures that cover the whole archive, in a fixed order the expectations rely on. For the
    // shared archive: 60 + 9 = 69 songs, 6 of 7 CDs, 3 of 5 playlists, then the means 60 / 6 =
    // 10.000 and 9 / 3 = 3.000, and the number of patterns at the end.
    QStringList generalLabels() const
    {
        const TfrmStatistiche &w = *window;
        return {w.ncanz->text(), w.ncdcanz->text(), w.nplay->text(), w.nfile->text(),
                w.laut->text(),  w.mcd->text(),     w.mplay->text(), w.lblest->text()};
    }

    // The number of rows listed and the sum of their songs, as 3 and 12 + 7 + 15 = 34. Unlike the
    // general figures, these two follow the filter.
    QStringList counters() const { return {window->letit->text(), window->lesc->text()}; }

    // The row is a position in the list as filtered at that moment, so the same number can mean
    // another collection under another filter. ClearAndSelect drops the earlier selection, and
    // Rows takes in the whole row although the index names one cell.
    void selectRow(int row)
    {
        window->lista->selectionModel()->select(window->lista->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QStringList cbestItems() const
    {
        QStringList items;
        for (int i = 0; i < window->cbest->count(); ++i)
            items << window->cbest->itemText(i);
        return items;
    }

    // Being a member of the derived class, the window is destroyed before the FakeServices base
    // whose services it was given.
    std::unique_ptr<TfrmStatistiche> window;
};

// Pins the state right after opening, before any control is touched: the first chart is already
// drawn, while the count per pattern waits for a choice.
TEST_F(StatisticsWindowTest, OpensWithEveryFigureListAndTheFirstChart)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Statistiche archivio"));
    EXPECT_TRUE(w.isModal());
    // 60 CD songs and 9 playlist songs count.
    EXPECT_THAT(generalLabels(), ElementsAre("69", "6 [7]", "3 [5]", "0", "0", "10.000", "3.000", "[ 3 ]"));
    EXPECT_THAT(rows(), ElementsAre("2|Playlist|Lista 2|12", "5|Playlist|Lista 5|7", "1|CD|Rock = Live|15"));
    EXPECT_THAT(counters(), ElementsAre("3", "34"));
    EXPECT_THAT(cbestItems(), ElementsAre("*.mp3", "*.wma", "*.ogg"));
    EXPECT_EQ(w.cbest->currentIndex(), -1);
    EXPECT_EQ(w.lest->text(),
              QStringLiteral("[Seleziona un'estensione per calcolare il n. di canzoni per tipo di file]"));
    EXPECT_EQ(w.cbt->currentText(), QStringLiteral("[tutti]"));
    EXPECT_EQ(w.cbtt->currentText(), QStringLiteral("CD"));
    EXPECT_TRUE(w.c1->isChecked());
    EXPECT_FALSE(w.cbpref->isChecked());
    EXPECT_EQ(w.chart->title(), QStringLiteral("Percentuale titoli per tipo di file."));
    // Ascending order in the legend; the largest slice pulled out.
    EXPECT_THAT(w.chart->legendLabels(), ElementsAre(".ogg [13.04% - 9]", ".wma [17.39% - 12]", ".mp3 [69.57% - 48]"));
    // The slices are checked apart from the legend because colour and pull-out do not show in the
    // legend's text.
    const QList<PieChartView::Slice> &slices = w.chart->slices();
    ASSERT_EQ(slices.size(), 3);
    EXPECT_FALSE(slices[0].pulledOut || slices[1].pulledOut);
    EXPECT_TRUE(slices[2].pulledOut);
    // A slice holds its percentage, not its song count: 48 of 69 songs is about 69.565.
    EXPECT_DOUBLE_EQ(slices[2].value, 48 * 100.0 / 69);
    // Each in its own colour.
    EXPECT_NE(slices[0].colour, slices[1].colour);
    EXPECT_NE(slices[1].colour, slices[2].colour);
    // The marks carry the same percentages to three decimals and run from the largest slice down,
    // the reverse of the legend.
    EXPECT_THAT(w.chart->marksShown(), ElementsAre("69.565", "17.391", "13.043"));
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// The charts of the tags count the songs of the included collections only,
// and the figures gain their playing time; the four charts stay as they were.
TEST_F(StatisticsWindowTest, TheChartsOfTheTagsAndThePlayingTime)
{
    sevenCds(arch);
    // Writes the tags that belong to one list. The formatter takes the bytes of that list, so the
    // .dat file must already exist when this is called.
    auto tagFile = [&](const QString &list, const std::vector<SongTags> &tags) {
        arch.writeFile(QStringLiteral("tags/") + list + QStringLiteral(".tags"),
                       tagfile::format(arch.data(list + QStringLiteral(".dat")), tags));
    };
    // One entry for each song of the list, in its order. Entries left empty have no tags and stay
    // out of the tag charts, whose percentages are therefore taken over the 3 tagged songs and not
    // over 69.
    std::vector<SongTags> cd2(10), cd1(15), pl2(12);
    // "Mina" and "mina", like "Pop" and "pop", differ in case to check that they fall into one
    // slice: 2 of 3 songs, 66.67%.
    cd2[0] = SongTags{QStringLiteral("Mina"), {}, {}, QStringLiteral("Pop"), 1966, 0, 180, 0};
    cd2[1] = SongTags{QStringLiteral("mina"), {}, {}, QStringLiteral("Jazz"), 1972, 0, 200, 0};
    cd2[2] = SongTags{QStringLiteral("Vasco"), {}, {}, QStringLiteral("pop"), 1979, 0, 3600, 0};
    cd1[0] = SongTags{QStringLiteral("Escluso"), {}, {}, QStringLiteral("Rock"), 1950, 0, 999, 0}; // CD 1 is excluded
    pl2[0] = cd1[0];
    tagFile(QStringLiteral("cdfile_2"), cd2);
    tagFile(QStringLiteral("cdfile_1"), cd1);
    tagFile(QStringLiteral("plfile_2"), pl2);
    TfrmStatistiche &w = open();
    // 180 + 200 + 3600 = 3980 seconds, which is 1 hour, 6 minutes and 20 seconds. The 999 seconds
    // put on a song of CD 1 and on one of playlist 2 would show here if an excluded collection
    // were counted.
    EXPECT_EQ(w.playingTime->text(), QStringLiteral("1 ore, 6 minuti e 20 secondi"));
    EXPECT_THAT(generalLabels(), ElementsAre("69", "6 [7]", "3 [5]", "0", "0", "10.000", "3.000", "[ 3 ]"));

    // The first string of a row is the chart's title, the rest its legend in order. 1966 falls in
    // 1960-1969, while 1972 and 1979 share 1970-1979.
    const std::pair<QRadioButton *, std::vector<const char *>> charts[] = {
        {w.genreChart, {"Percentuale titoli per genere.", "Jazz [33.33% - 1]", "Pop [66.67% - 2]"}},
        {w.artistChart, {"Percentuale titoli per artista (i 20 con più titoli).", "Vasco [33.33% - 1]", "Mina [66.67% - 2]"}},
        {w.decadeChart, {"Percentuale titoli per decennio.", "1960-1969 [33.33% - 1]", "1970-1979 [66.67% - 2]"}},
    };
    for (const auto &[button, expected] : charts) {
        // Choosing the button does not draw; the click on `sb` that follows does.
        button->click();
        w.sb->click();
        QStringList shown{w.chart->title()};
        shown += w.chart->legendLabels();
        EXPECT_EQ(shown, QStringList(expected.begin(), expected.end()));
    }
    // Kept as the preferred chart, and chosen again at the next opening.
    w.cbpref->setChecked(true);
    // The loop ended on the decade chart, so that is the kind written to the config here.
    w.sbutt->click();
    // The first form is gone before the second is built, so what the second selects can only have
    // come through the archive. `w` must not be used from here on.
    window.reset();
    EXPECT_TRUE(open().decadeChart->isChecked());
    EXPECT_EQ(window->chart->title(), QStringLiteral("Percentuale titoli per decennio."));
}

// Decades in time order in the pie and its legend alike, whatever their sizes.
TEST_F(StatisticsWindowTest, DecadesRiseInTheSlicesAndTheLegend)
{
    sevenCds(arch);
    std::vector<SongTags> cd2(10);
    // Deliberately out of order and of uneven size: one song in the 1950s, two in the 1960s, three
    // in the 1970s, one in the 1980s, two in the 1990s and one in the 2000s. Sorting by size or by
    // first appearance would both give another sequence than the one expected.
    const int years[] = {1955, 1972, 1972, 1972, 1988, 1961, 1961, 2003, 1999, 1999};
    for (std::size_t i = 0; i < cd2.size(); ++i)
        cd2[i] = SongTags{QStringLiteral("Mina"), {}, {}, QStringLiteral("Pop"), years[i], 0, 180, 0};
    arch.writeFile(QStringLiteral("tags/cdfile_2.tags"),
                   tagfile::format(arch.data(QStringLiteral("cdfile_2.dat")), cd2));
    TfrmStatistiche &w = open();
    w.decadeChart->click();
    w.sb->click();
    const QStringList ascending{"1950-1959 [10.00% - 1]", "1960-1969 [20.00% - 2]", "1970-1979 [30.00% - 3]",
                                "1980-1989 [10.00% - 1]", "1990-1999 [20.00% - 2]", "2000-2009 [10.00% - 1]"};
    EXPECT_EQ(w.chart->legendLabels(), ascending);
    QStringList drawn;
    for (const PieChartView::Slice &slice : w.chart->slices())
        drawn << slice.label;
    EXPECT_EQ(drawn, ascending);
    // The 1970s, with 3 of the 10 songs, are the largest slice and are pulled out although they
    // stand in the middle; the pull-out follows the size, not the place.
    EXPECT_TRUE(w.chart->slices()[2].pulledOut);
}

// The filter narrows the exclusion rows and their two counters, while the general figures and the
// charts keep describing the whole archive.
TEST_F(StatisticsWindowTest, TheFilterChangesTheListOnly)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    const QStringList figures = generalLabels();
    w.cbt->setCurrentText(QStringLiteral("CD"));
    EXPECT_THAT(rows(), ElementsAre("1|CD|Rock = Live|15"));
    EXPECT_THAT(counters(), ElementsAre("1", "15"));
    w.cbt->setCurrentText(QStringLiteral("Playlist"));
    EXPECT_THAT(rows(), ElementsAre("2|Playlist|Lista 2|12", "5|Playlist|Lista 5|7"));
    EXPECT_THAT(counters(), ElementsAre("2", "19"));
    w.cbt->setCurrentText(QStringLiteral("[tutti]"));
    EXPECT_THAT(counters(), ElementsAre("3", "34"));
    EXPECT_EQ(generalLabels(), figures);
    // The chart by kind of source: 60 of 69 songs from CDs is 86.96%, 9 from playlists 13.04%.
    // Sources without songs keep a legend line at zero as long as something is counted.
    w.c2->setChecked(true);
    w.sbClick();
    EXPECT_THAT(
        w.chart->legendLabels(),
        ElementsAre("Files [0.00% - 0]", "Auto-folder [0.00% - 0]", "Playlist [13.04% - 9]", "CD [86.96% - 60]"));
}

// Follows one restore from no selection, through a refusal and an acceptance, to a repeat. The
// form remembers the number and kind of the last selected row, and the button works on that memory
// rather than on the current selection.
TEST_F(StatisticsWindowTest, RestoringTheRememberedTitleReloadsEverything)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    // Nothing selected yet: no question, nothing changes.
    w.Button1Click();
    EXPECT_TRUE(dialogs.calls().isEmpty());

    selectRow(2);
    EXPECT_EQ(w.SelectedExcludedNumber, QStringLiteral("1"));
    EXPECT_EQ(w.SelectedExcludedKind, QStringLiteral("CD"));
    // Unselected, the row stays remembered.
    w.lista->clearSelection();
    EXPECT_EQ(w.SelectedExcludedKind, QStringLiteral("CD"));

    // The answer is set ahead because the question is asked and answered inside Button1Click.
    dialogs.answerQuestion(false);
    w.Button1Click();
    // An ASSERT, since the next lines index the call and must not run on an empty list.
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].caption, QStringLiteral("Ripristina"));
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Sei sicuro di voler ripristinare il titolo nelle statistiche?"));
    EXPECT_TRUE(arch.config().contains("cd1=Rock = Live"));

    w.cbest->setCurrentIndex(0);
    const QString lest = w.lest->text();
    EXPECT_EQ(lest, QStringLiteral("48 canzoni per l' estensione *.mp3"));
    dialogs.answerQuestion(true);
    w.Button1Click();
    EXPECT_FALSE(arch.config().contains("cd1=Rock = Live"));
    EXPECT_THAT(rows(), ElementsAre("2|Playlist|Lista 2|12", "5|Playlist|Lista 5|7"));
    EXPECT_THAT(counters(), ElementsAre("2", "19"));
    // With no CD excluded any more the label drops the bracketed total, and the 15 songs of CD 1
    // raise 69 to 84.
    EXPECT_EQ(w.ncdcanz->text(), QStringLiteral("7"));
    EXPECT_EQ(w.ncanz->text(), QStringLiteral("84"));
    // A load leaves `lest` as it was and empties the pattern's selection.
    EXPECT_EQ(w.lest->text(), lest);
    EXPECT_EQ(w.cbest->currentIndex(), -1);
    // The remembered row outlives the load, which is why the next click asks again although
    // nothing is selected.
    EXPECT_EQ(w.SelectedExcludedNumber, QStringLiteral("1"));

    // Again: the same question, the file unchanged, the load run again.
    const QByteArray config = arch.config();
    dialogs.answerQuestion(true);
    w.Button1Click();
    // One question refused and two accepted; the click made with nothing selected asked none.
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Question).size(), 3);
    EXPECT_EQ(arch.config(), config);
    EXPECT_EQ(w.ncanz->text(), QStringLiteral("84"));
}

// Another program changes the exclusions while the window is open: the
// restore acts only on the row as the window shows it; on another it writes
// nothing, says so and loads again.
TEST_F(StatisticsWindowTest, ARestoreOfARowAnotherProgramChangedWritesNothing)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    selectRow(2);
    ASSERT_EQ(w.SelectedExcludedKind, QStringLiteral("CD"));
    // Another program excludes CD 1 anew under another title.
    SystemHostFiles otherFiles;
    // A second Archive over the same paths with its own host files plays the other program, so its
    // edit reaches the window through the file on disk alone.
    Archive other(arch.paths(), otherFiles);
    editConfig(other, [](SnapshotIni &ini) {
        ini.writeString(QStringLiteral("ESCLUDI-CD"), QStringLiteral("cd1"), QStringLiteral("Rock = Studio"));
    });
    // Taken after the other program's edit, so the comparison below shows both that the restore
    // wrote nothing and that the foreign change survived.
    const QByteArray config = arch.config();
    dialogs.answerQuestion(true);
    w.Button1Click();
    EXPECT_EQ(arch.config(), config);
    EXPECT_EQ(dialogs.errors(), QStringList{collections::changedElsewhereMessage()});
    // The new title in the row shows that the list was loaded again after the refusal.
    EXPECT_THAT(rows(), ElementsAre("2|Playlist|Lista 2|12", "5|Playlist|Lista 5|7", "1|CD|Rock = Studio|15"));

    // As the window shows it now, it is restored.
    selectRow(2);
    dialogs.answerQuestion(true);
    w.Button1Click();
    // The shortened "cd1=Rock" covers the old title and the new one.
    EXPECT_FALSE(arch.config().contains("cd1=Rock"));
}

// Under the Playlist filter row 1 is playlist 5. Its 7 songs raise the total from 69 to 76, and
// the four playlists now included average 16 / 4 = 4.000, while the filter stays as the user set
// it.
TEST_F(StatisticsWindowTest, ARestoreUnderAFilterKeepsItAndGivesTheSameFigures)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    w.cbt->setCurrentText(QStringLiteral("Playlist"));
    selectRow(1);
    dialogs.answerQuestion(true);
    w.Button1Click();
    EXPECT_FALSE(arch.config().contains("pl2=Lista 2\r\npl5=Lista 5"));
    // The next section follows playlist 2 directly: the removed entry leaves no empty line behind.
    EXPECT_TRUE(arch.config().contains("pl2=Lista 2\r\n[ESCLUDI-CD]"));
    EXPECT_EQ(w.cbt->currentText(), QStringLiteral("Playlist"));
    EXPECT_THAT(rows(), ElementsAre("2|Playlist|Lista 2|12"));
    EXPECT_THAT(generalLabels(), ElementsAre("76", "6 [7]", "4 [5]", "0", "0", "10.000", "4.000", "[ 3 ]"));
}

// An entry that names no collection is listed so that it can be removed.
TEST_F(StatisticsWindowTest, AnEntryThatNamesNoCollectionCanBeRemoved)
{
    // Both lines land in the CD exclusions, the last section of the config. The first key has no
    // number, and the second has one beyond the seven CDs, so their rows show an empty number and
    // a 9, each with 0 songs.
    sevenCds(arch, "cd=Senza numero\r\ncd9=Oltre\r\n");
    TfrmStatistiche &w = open();
    EXPECT_THAT(rows(),
                ElementsAre("2|Playlist|Lista 2|12", "5|Playlist|Lista 5|7", "1|CD|Rock = Live|15",
                            "|CD|Senza numero|0", "9|CD|Oltre|0"));
    // Entries without a collection are not subtracted from the CDs: still 6 of 7.
    EXPECT_EQ(w.ncdcanz->text(), QStringLiteral("6 [7]"));
    // From the bottom up, so that removing row 4 does not move row 3.
    for (int row : {4, 3}) {
        selectRow(row);
        dialogs.answerQuestion(true);
        w.Button1Click();
    }
    EXPECT_THAT(rows(), ElementsAre("2|Playlist|Lista 2|12", "5|Playlist|Lista 5|7", "1|CD|Rock = Live|15"));
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// The counts cover the included collections: 12, 9 and 48 add up to the 69 songs of the general
// figures.
TEST_F(StatisticsWindowTest, SongsPerPattern)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    const std::pair<int, const char *> cases[] = {
        {1, "12 canzoni per l' estensione *.wma"},
        {2, "9 canzoni per l' estensione *.ogg"},
        {0, "48 canzoni per l' estensione *.mp3"},
    };
    for (const auto &[index, text] : cases) {
        w.cbest->setCurrentIndex(index);
        EXPECT_EQ(w.lest->text(), QLatin1String(text));
    }
}

// One saved preference and the state it must lead to. The kind read from the config and the kind
// selected are separate fields because an unusable number is kept as read while the form falls
// back to chart 1.
struct PreferenceCase {
    QByteArray section;
    int saved; // SavedChartKind
    int selected;
    bool checked;
    QString support;
    QString title;
};

// Each case opens a fresh form and presses nothing, so the chart's title shows what opening itself
// drew.
TEST_F(StatisticsWindowTest, ThePreferredChartIsAppliedAtOpening)
{
    const QString kind1 = QStringLiteral("Percentuale titoli per tipo di file.");
    // The preference is off when its key is missing or 0, which gives saved kind 0 and chart 1;
    // the text "abc" counts as on, and key names ignore case. A kind of "x" reads as 1, while 0, 8
    // and -1 select chart 1. The box is checked when the saved kind is selected, except for chart
    // 1. The support ignores case too, and an unknown one becomes CD.
    const PreferenceCase cases[] = {
        {"Loadpref=1\r\nTipo=3\r\n", 3, 3, true, QStringLiteral("CD"),
         QStringLiteral("Rapporto canzoni presenti / escluse.")},
        {"Loadpref=1\r\nTipo=1\r\n", 1, 1, false, QStringLiteral("CD"), kind1},
        {"LoadPref=1\r\nTipo=4\r\nSel=Playlist\r\n", 4, 4, true, QStringLiteral("Playlist"),
         QStringLiteral("Distribuzione titoli tra Playlist")},
        {"Loadpref=1\r\nTipo=4\r\nSel=playlist\r\n", 4, 4, true, QStringLiteral("Playlist"),
         QStringLiteral("Distribuzione titoli tra Playlist")},
        // A support that is neither: CD, and the chart draws.
        {"Loadpref=1\r\nTipo=4\r\nSel=Nastro\r\n", 4, 4, true, QStringLiteral("CD"),
         QStringLiteral("Distribuzione titoli tra CD")},
        {"Loadpref=1\r\nTipo=2\r\nSel=cd\r\n", 2, 2, true, QStringLiteral("CD"),
         QStringLiteral("Distribuzione titoli tra CD, playlist, cartelle, file.")},
        {"Loadpref=abc\r\nTipo=3\r\n", 3, 3, true, QStringLiteral("CD"),
         QStringLiteral("Rapporto canzoni presenti / escluse.")},
        {"Loadpref=0\r\nTipo=3\r\n", 0, 1, false, QStringLiteral("CD"), kind1},
        {"Tipo=3\r\n", 0, 1, false, QStringLiteral("CD"), kind1},
        {"Loadpref=1\r\nTipo=0\r\n", 0, 1, false, QStringLiteral("CD"), kind1},
        {"Loadpref=1\r\nTipo=5\r\n", 5, 5, true, QStringLiteral("CD"),
         QStringLiteral("Percentuale titoli per genere.")},
        {"Loadpref=1\r\nTipo=8\r\n", 8, 1, false, QStringLiteral("CD"), kind1},
        {"Loadpref=1\r\nTipo=-1\r\n", -1, 1, false, QStringLiteral("CD"), kind1},
        {"Loadpref=1\r\nTipo=x\r\n", 1, 1, false, QStringLiteral("CD"), kind1},
    };
    for (const PreferenceCase &c : cases) {
        // Writes the whole config anew, so no preference carries over from the case before.
        sevenCds(arch, "[STATISTICHE]\r\n" + c.section);
        TfrmStatistiche &w = open();
        // Names the section in any failure below, as the expectations are the same lines for every
        // case.
        SCOPED_TRACE(c.section.toStdString());
        EXPECT_EQ(w.SavedChartKind, c.saved);
        EXPECT_EQ(w.selectedKind(), c.selected);
        EXPECT_EQ(w.cbpref->isChecked(), c.checked);
        EXPECT_EQ(w.cbtt->currentText(), c.support);
        EXPECT_EQ(w.chart->title(), c.title);
        EXPECT_TRUE(dialogs.errors().isEmpty());
    }
    // Kind 4 on the CDs: one slice an included CD.
    sevenCds(arch, "[STATISTICHE]\r\nLoadpref=1\r\nTipo=4\r\n");
    EXPECT_EQ(open().chart->legendLabels().size(), 6);
}

// Covers what the save button writes and how the preference box follows the selected kind:
// choosing the saved kind checks it, choosing another unchecks it.
TEST_F(StatisticsWindowTest, SavingThePreferredChart)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    w.c2->setChecked(true);
    EXPECT_FALSE(w.cbpref->isChecked());
    w.sbuttClick();
    // The kind is written even when the preference is off.
    EXPECT_TRUE(arch.config().endsWith("[STATISTICHE]\r\nLoadpref=0\r\nTipo=2\r\n"));
    // Turned off: the next opening draws kind 1.
    EXPECT_EQ(open().selectedKind(), 1);

    // SavedChartKind is still 0 in this window: the kind-change rule unchecks.
    window->c3->setChecked(true);
    // Checked after the kind is chosen, since changing the kind would clear it again.
    window->cbpref->setChecked(true);
    window->sbuttClick();
    EXPECT_TRUE(arch.config().endsWith("[STATISTICHE]\r\nLoadpref=1\r\nTipo=3\r\n"));
    // Going away and back runs the kind-change rule twice. The save just made did not update
    // SavedChartKind, so kind 3 is not recognised as the saved one and the box stays clear.
    window->c2->setChecked(true);
    window->c3->setChecked(true);
    EXPECT_FALSE(window->cbpref->isChecked());

    window->c4->setChecked(true);
    window->cbtt->setCurrentText(QStringLiteral("Playlist"));
    window->cbpref->setChecked(true);
    window->sbuttClick();
    // The support is written for kind 4; the saves of kinds 2 and 3 above end without that line.
    EXPECT_TRUE(arch.config().endsWith("[STATISTICHE]\r\nLoadpref=1\r\nTipo=4\r\nSel=Playlist\r\n"));
    // The saved kind is selected again at opening, with its support.
    TfrmStatistiche &again = open();
    EXPECT_EQ(again.selectedKind(), 4);
    EXPECT_TRUE(again.cbpref->isChecked());
    // Clicking the button already selected changes nothing.
    again.cbpref->setChecked(false);
    // Setting a radio button that is already on emits no toggled signal, so the rule does not run
    // and the box cleared by hand stays clear.
    again.c4->setChecked(true);
    EXPECT_FALSE(again.cbpref->isChecked());
    again.c1->setChecked(true);
    EXPECT_FALSE(again.cbpref->isChecked());
    // This form read kind 4 at opening, so coming back to it from kind 1 checks the box.
    again.c4->setChecked(true);
    EXPECT_TRUE(again.cbpref->isChecked());
}

// Changing the kind or the support leaves the drawn chart alone until `sb` is clicked.
TEST_F(StatisticsWindowTest, ChoosingAKindRedrawsOnlyOnVisualizza)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    w.c3->setChecked(true);
    w.cbtt->setCurrentText(QStringLiteral("Playlist"));
    EXPECT_EQ(w.chart->title(), QStringLiteral("Percentuale titoli per tipo di file."));
    w.sb->click();
    EXPECT_EQ(w.chart->title(), QStringLiteral("Rapporto canzoni presenti / escluse."));
    // Measured against all songs, counted or not: 34 of 103 is 33.01% and 69 of 103 is 66.99%. The
    // support chosen above has no effect on this kind.
    EXPECT_THAT(w.chart->legendLabels(), ElementsAre("Escluse [33.01% - 34]", "Presenti [66.99% - 69]"));
    w.c4->setChecked(true);
    w.sb->click();
    EXPECT_THAT(w.chart->legendLabels(),
                ElementsAre("Lista 1 [33.33% - 3]", "Lista 3 [33.33% - 3]", "Lista 4 [33.33% - 3]"));
    // Equal values: the last added is the largest, pulled out.
    EXPECT_TRUE(w.chart->slices().last().pulledOut);
}

TEST_F(StatisticsWindowTest, AMissingListFileShowsItsErrorAndTheWindowOpens)
{
    sevenCds(arch);
    // Removed after the config was written, so CD 3 keeps its title but its list cannot be read.
    QFile::remove(arch.paths().cdFile(3));
    TfrmStatistiche &w = open();
    EXPECT_THAT(dialogs.errors(), ElementsAre(QStringLiteral("Cannot open file ") + arch.paths().cdFile(3)));
    EXPECT_TRUE(w.isVisible());
    // The later steps did not run.
    EXPECT_EQ(w.ncanz->text(), QStringLiteral("0"));
    EXPECT_THAT(rows(), IsEmpty());
    EXPECT_EQ(w.chart->title(), QStringLiteral("[seleziona opzione]"));
}

// The loop starts with "CD" because the form opens on "[tutti]", and choosing the current text
// again would change nothing. The config also has no patterns, hence the empty box and "[ 0 ]".
TEST_F(StatisticsWindowTest, NoExclusionsShowNoRowsUnderEveryFilter)
{
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "a.mp3\r\n");
    TfrmStatistiche &w = open();
    for (const QString &filter : {QStringLiteral("CD"), QStringLiteral("Playlist"), QStringLiteral("[tutti]")}) {
        w.cbt->setCurrentText(filter);
        EXPECT_THAT(rows(), IsEmpty());
        EXPECT_THAT(counters(), ElementsAre("0", "0"));
    }
    EXPECT_TRUE(w.cbest->count() == 0 && w.lblest->text() == QStringLiteral("[ 0 ]"));
}

TEST_F(StatisticsWindowTest, ANonEmptyArchiveWithNothingCountedDrawsTitlesOnly)
{
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\n[ESCLUDI-CD]\r\ncd1=Uno\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "a.mp3\r\n");
    TfrmStatistiche &w = open();
    // The one CD is excluded, so the means have nothing to divide by and must read 0.000. The
    // brackets appear where the included count differs from the total, so "0 [1]" for CDs but a
    // plain "0" for playlists.
    EXPECT_THAT(generalLabels(), ElementsAre("0", "0 [1]", "0", "0", "0", "0.000", "0.000", "[ 0 ]"));
    // Kind 3 is in the list too: it draws no slice for the excluded song when no song counts.
    for (QRadioButton *kind : {w.c1, w.c2, w.c3, w.c4}) {
        kind->setChecked(true);
        w.sbClick();
        EXPECT_TRUE(w.chart->legendLabels().isEmpty());
    }
}

TEST_F(StatisticsWindowTest, TwoThousandSlicesInOneChart)
{
    QByteArray config = "[TITOLI-CD]\r\n";
    for (int n = 1; n <= 2000; ++n) {
        config += "cd" + QByteArray::number(n) + "=CD " + QByteArray::number(n) + "\r\n";
        // Between 1 and 7 songs a CD, so sizes vary and many slices tie.
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), QByteArray("a.mp3\r\n").repeated(1 + n % 7));
    }
    arch.writeConfig(config + "[STATISTICHE]\r\nLoadpref=1\r\nTipo=4\r\n");
    TfrmStatistiche &w = open();
    EXPECT_EQ(w.chart->slices().size(), 2000);
    const QStringList marks = w.chart->marksShown();
    EXPECT_FALSE(marks.isEmpty());
    // Not every slice gets its mark; with this many some are left out.
    EXPECT_LT(marks.size(), 2000);
    // Grabbing renders the widget, so the painting of all 2000 slices really runs.
    EXPECT_FALSE(w.chart->grab().isNull());
}

// Whether the label's text, drawn closer, ends inside it: no ink in its last
// column, where a cut letter would leave some.
bool endsInside(QLabel *label)
{
    // Transparent and of the label's exact size, so any pixel with alpha was drawn by the label
    // and the last column is its right edge.
    QImage ink(label->size(), QImage::Format_ARGB32);
    ink.fill(Qt::transparent);
    // Leaving out DrawWindowBackground matters: a painted background would fill the last column
    // and make every label look cut.
    label->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < ink.height(); ++y) {
        if (qAlpha(ink.pixel(ink.width() - 1, y)) != 0)
            return false;
    }
    return true;
}

// Every label shows its whole text, with the longest texts it takes: as wide
// as the text, inside its frame, clear of every control beside it. Where the
// room before the next control or the frame is narrower than the text (the
// filter's caption, the pattern count's first text) the text is drawn closer
// to fit, whole, and the label still ends in that room.
TEST_F(StatisticsWindowTest, EveryLabelShowsItsWholeText)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    // Run again after each change of text; `state` goes into the failure message to tell the
    // passes apart.
    auto everyLabelWhole = [&w](const char *state) {
        // Lets pending layout and resize events run before any geometry is read.
        QApplication::processEvents();
        for (QGroupBox *group : {w.GroupBox1, w.GroupBox2, w.GroupBox3, w.GroupBox4, w.GroupBox5}) {
            // Direct children share the group's coordinates, which is what makes their rectangles
            // comparable with each other and with the group's width.
            const QList<QWidget *> controls = group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (QLabel *label : group->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                const std::string name = state + (" " + label->objectName().toStdString());
                const QRect place = label->geometry();
                // The two texts allowed to be drawn closer. For `lest` this holds while it shows
                // the bracketed prompt; a count starts with a digit and must fit at its natural
                // width.
                const bool closer = label == w.Label9 || (label == w.lest && label->text().startsWith(u'['));
                if (closer) {
                    EXPECT_TRUE(endsInside(label)) << name;
                } else {
                    EXPECT_GE(place.width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
                }
                EXPECT_LT(place.right(), group->width() - 2) << name; // the frame's lines
                for (const QWidget *other : controls) {
                    if (other != label) {
                        EXPECT_FALSE(place.intersects(other->geometry()))
                            << name << " under " << other->objectName().toStdString();
                    }
                }
            }
        }
    };
    everyLabelWhole("opened");
    EXPECT_LT(w.Label9->geometry().right(), w.cbt->x());

    // Set straight into the labels, as an archive large enough to produce such figures would be
    // impractical in a test.
    const std::pair<QLabel *, const char *> longest[] = {
        {w.ncanz, "12345678"},
        {w.ncdcanz, "123456 [123457]"},
        {w.nplay, "123456 [123457]"},
        {w.nfile, "1234567"},
        {w.laut, "1234567"},
        {w.mcd, "1234567.890"},
        {w.mplay, "1234567.890"},
        {w.letit, "12345"},
        {w.lesc, "12345678"},
        {w.lblest, "[ 1234 ]"},
        {w.playingTime, "99999 ore, 59 minuti e 59 secondi"},
    };
    for (const auto &[label, text] : longest)
        label->setText(QString::fromLatin1(text));
    everyLabelWhole("longest figures");

    w.cbest->setCurrentIndex(0);
    EXPECT_EQ(w.lest->text(), QStringLiteral("48 canzoni per l' estensione *.mp3"));
    everyLabelWhole("a pattern chosen");
    w.lest->setText(QStringLiteral("12345678 canzoni per l' estensione *.mpeg3"));
    everyLabelWhole("a long pattern");
}

// Opens at the minimum size, then grows by 100 each way to show which edges are anchored.
// GroupBox1 widens and pushes GroupBox4 right, GroupBox5 takes the growth in both directions, the
// list grows in height alone, and Button2 keeps its distance from the bottom right corner.
TEST_F(StatisticsWindowTest, TheLayoutKeepsItsEdgesWhenResized)
{
    sevenCds(arch);
    TfrmStatistiche &w = open();
    EXPECT_EQ(w.size(), QSize(772, 563));
    EXPECT_EQ(w.minimumSize(), QSize(772, 563));
    // Maps to the window's coordinates, since a control's own geometry is relative to its parent.
    auto at = [&w](QWidget *control) { return QRect(control->mapTo(&w, QPoint(0, 0)), control->size()); };
    EXPECT_EQ(at(w.GroupBox1), QRect(8, 8, 345, 161));
    EXPECT_EQ(at(w.GroupBox4), QRect(360, 8, 404, 161));
    EXPECT_EQ(at(w.GroupBox5), QRect(360, 176, 404, 346));
    EXPECT_EQ(at(w.Button2), QRect(683, 529, 75, 25));
    EXPECT_EQ(at(w.lista), QRect(24, 240, 313, 169));
    w.resize(872, 663);
    QApplication::processEvents();
    EXPECT_EQ(at(w.GroupBox1), QRect(8, 8, 445, 161));
    EXPECT_EQ(at(w.GroupBox4), QRect(460, 8, 404, 161));
    EXPECT_EQ(at(w.GroupBox5), QRect(360, 176, 504, 446));
    EXPECT_EQ(at(w.GroupBox3), QRect(8, 556, 345, 66));
    EXPECT_EQ(at(w.lista), QRect(24, 240, 313, 269));
    EXPECT_EQ(at(w.Button1), QRect(24, 516, 75, 25));
    EXPECT_EQ(at(w.Button2), QRect(783, 629, 75, 25));
}

// The main window's command opens the window and reloads after it.
TEST_F(MainWindowTest, StatisticsOpenAndTheCatalogueReloadsAfter)
{
    sevenCds(arch);
    TfrmMain &w = start();
    EXPECT_EQ(w.ncanz->text(), QStringLiteral("69"));
    ASSERT_TRUE(w.Button11->isEnabled());
    // Guards against a pass in which the statistics window never appeared and its handler never
    // ran.
    bool seen = false;
    // Registered before the click, because the window is modal and is used and closed within that
    // click. The handler saves a preference and then closes the form with Button2.
    whenShown<TfrmStatistiche>([&seen](TfrmStatistiche &form) {
        seen = true;
        form.c3->setChecked(true);
        form.cbpref->setChecked(true);
        form.sbuttClick();
        form.Button2->click();
    });
    // The archive changes while the window is open; the reload after it shows that.
    arch.writeData(QStringLiteral("cdfile_2.dat"), "uno.mp3\r\n");
    w.Button11->click();
    EXPECT_TRUE(seen);
    // CD 2 shrank from 10 songs to 1, so the reload gives 69 - 10 + 1 = 60.
    EXPECT_EQ(w.ncanz->text(), QStringLiteral("60"));
    EXPECT_EQ(w.lstat->text(), QStringLiteral("Elenco canzoni aggiornato."));
    EXPECT_TRUE(arch.config().contains("Tipo=3"));
}

} // namespace
