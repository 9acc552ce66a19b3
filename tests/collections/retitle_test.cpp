/*
 * Drives the retitling of a collection through fake dialogs and checks the config it leaves. The
 * flow is a prompt for the title, the title written to the config, a question whether the
 * collection counts in the statistics, the exclusion section brought in line with the answer, and
 * a closing message. The folder skips the question. Answers are queued before the call, and a
 * prompt with no queued answer acts as Cancel.
 */
#include "tests/collections/CollectionsFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using collections::RetitleOutcome;
using Kind = FakeDialogs::Kind;

class Retitle : public CollectionsTest {
protected:
    // Playlist n has n songs, so a song count in a row tells which list file it came from even
    // after renumbering. Playlist 3 starts excluded, and there is no [ESCLUDI-CD] section, so
    // excluding the CD has to create one.
    void SetUp() override
    {
        arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Jazz\r\npl3=Viaggio\r\n[TITOLI-CD]\r\ncd1=Rock\r\n"
                         "[ESCLUDI-PLAYLIST]\r\npl3=Viaggio\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\n"
                         "Foldtitle=Scaricati\r\n");
        for (int n = 1; n <= 3; ++n)
            arch.writeData(QStringLiteral("plfile_%1.dat").arg(n), songs("P", n));
        arch.writeData(QStringLiteral("cdfile_1.dat"), songs("C", 2));
        arch.writeData(QStringLiteral("autfold.dat"), songs("S", 1));
    }
};

TEST_F(Retitle, AnIncludedCdAnsweredNoIsExcludedUnderItsNewTitle)
{
    dialogs.answerInput(QStringLiteral("Rock anni '70"));
    dialogs.answerQuestion(false);
    EXPECT_EQ(retitle(row(QStringLiteral("CD"), QStringLiteral("1"))), RetitleOutcome::Retitled);
    // The new section goes at the end and the exclusion carries the new title, not "Rock". Writing
    // also puts a blank line after each section, which the config from SetUp did not have.
    EXPECT_EQ(arch.config(),
              "[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Jazz\r\npl3=Viaggio\r\n\r\n"
              "[TITOLI-CD]\r\ncd1=Rock anni '70\r\n\r\n[ESCLUDI-PLAYLIST]\r\npl3=Viaggio\r\n\r\n"
              "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nFoldtitle=Scaricati\r\n\r\n"
              "[ESCLUDI-CD]\r\ncd1=Rock anni '70\r\n\r\n");
    EXPECT_EQ(listedRows().at(3), QStringLiteral("1|CD|Rock anni '70|2|No"));

    const QList<FakeDialogs::Call> calls = dialogs.calls();
    // ASSERT stops the test here if a call is missing, before the indexes below would run past the
    // end of the list.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].kind, Kind::Input);
    EXPECT_EQ(calls[0].caption, QStringLiteral("Modifica titolo"));
    EXPECT_EQ(calls[0].text, QStringLiteral("Inserisci un nuovo titolo per il cd n. 1 :"));
    EXPECT_EQ(calls[0].defaultText, QStringLiteral("Rock"));
    EXPECT_EQ(calls[1].caption, QStringLiteral("Statistiche"));
    EXPECT_EQ(calls[1].text, QStringLiteral("Vuoi che il CD venga incluso tra le statistiche"));
    EXPECT_EQ(calls[2].kind, Kind::Message);
    EXPECT_EQ(calls[2].text, QStringLiteral("Titolo modificato."));
}

TEST_F(Retitle, AnExcludedPlaylistAnsweredYesCountsAgain)
{
    dialogs.answerInput(QStringLiteral("In viaggio"));
    dialogs.answerQuestion(true);
    retitle(row(QStringLiteral("Playlist"), QStringLiteral("3")));
    // Taking out the only exclusion leaves its section header in place, with no keys under it.
    EXPECT_EQ(arch.config(),
              "[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Jazz\r\npl3=In viaggio\r\n\r\n"
              "[TITOLI-CD]\r\ncd1=Rock\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n"
              "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nFoldtitle=Scaricati\r\n\r\n");
    EXPECT_EQ(listedRows().at(2), QStringLiteral("3|Playlist|In viaggio|3|Si"));
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Inserisci un nuovo titolo per la playlist n. 3 :"));
    EXPECT_EQ(dialogs.calls()[1].text, QStringLiteral("Vuoi che la playlist venga inclusa tra le statistiche"));
}

// Cancel keeps the default text, which for a playlist is its present title. So "Estate" is written
// once more and the flow goes on; the No then adds pl1 after the pl3 already excluded.
TEST_F(Retitle, CancelInThePromptWritesTheTitleAgainAndStillAsksAboutTheStatistics)
{
    dialogs.answerQuestion(false);
    EXPECT_EQ(retitle(row(QStringLiteral("Playlist"), QStringLiteral("1"))), RetitleOutcome::Retitled);
    EXPECT_TRUE(arch.config().contains("[ESCLUDI-PLAYLIST]\r\npl3=Viaggio\r\npl1=Estate\r\n\r\n"))
        << arch.config().constData();
    EXPECT_TRUE(arch.config().contains("pl1=Estate\r\npl2=Jazz"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Titolo modificato.")});
}

TEST_F(Retitle, AnEmptyTitleChangesNothing)
{
    const QByteArray config = arch.config();
    // An empty answer is not Cancel: the default is not used, and the call ends before the
    // statistics question.
    dialogs.answerInput(QString());
    EXPECT_EQ(retitle(row(QStringLiteral("CD"), QStringLiteral("1"))), RetitleOutcome::Unchanged);
    EXPECT_EQ(arch.config(), config);
    EXPECT_EQ(dialogs.calls().size(), 1); // the prompt only
}

TEST_F(Retitle, TheFolderPromptStartsEmptyAndCancelChangesNothing)
{
    const QByteArray config = arch.config();
    const collections::RememberedRow folder = row(QStringLiteral("[cartella]"), QStringLiteral("#"));
    // The default is empty although the folder is titled "Scaricati". Cancel therefore gives an
    // empty title, which changes nothing, while for a playlist it would write the old title again.
    EXPECT_EQ(retitle(folder, true), RetitleOutcome::Unchanged);
    EXPECT_EQ(arch.config(), config);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Inserisci un nuovo titolo per la cartella."));
    EXPECT_EQ(dialogs.calls()[0].defaultText, QString());

    dialogs.answerInput(QStringLiteral(" Nuovi arrivi "));
    EXPECT_EQ(retitle(folder, true), RetitleOutcome::Retitled);
    // The spaces around the title are kept as typed.
    EXPECT_TRUE(arch.config().contains("[AUTO-FOLDER]\r\nStartFolderScan=1\r\nFoldtitle= Nuovi arrivi \r\n"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Titolo modificato.")}); // no statistics question
    EXPECT_EQ(dialogs.callsOf(Kind::Question).size(), 0);
}

TEST_F(Retitle, ARowThatNamesNoCollectionAsksNothing)
{
    const QByteArray config = arch.config();
    // Three ways to name nothing: a number with no title key, the folder while the second argument
    // says it is not listed, and a row with neither kind nor number. They must be refused before a
    // dialog opens.
    EXPECT_EQ(retitle(row(QStringLiteral("Playlist"), QStringLiteral("4"))), RetitleOutcome::NoCollection);
    EXPECT_EQ(retitle(row(QStringLiteral("[cartella]"), QStringLiteral("#")), false), RetitleOutcome::NoCollection);
    EXPECT_EQ(retitle(row(QString(), QString())), RetitleOutcome::NoCollection);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(arch.config(), config);
}

// After playlist 2 "Jazz" is deleted, the remembered row still says "Jazz";
// the prompt offers the title of the playlist that now bears number 2, so
// Cancel leaves it as it is.
TEST_F(Retitle, TheDefaultTitleIsTheOneTheCollectionBearsNow)
{
    collections::RememberedRow second = row(QStringLiteral("Playlist"), QStringLiteral("2"));
    second.title = QStringLiteral("Jazz");
    dialogs.answerQuestion(true);
    erase(second);
    // Forgets the dialogs of the deletion, so that calls()[0] below is the title prompt.
    dialogs.clear();
    dialogs.answerQuestion(false);
    retitle(second);
    EXPECT_EQ(dialogs.calls()[0].defaultText, QStringLiteral("Viaggio"));
    // Viaggio was number 3 and still has its 3 songs, so its list file moved to number 2 along
    // with the title.
    EXPECT_THAT(listedRows(), ElementsAre("1|Playlist|Estate|1|Si", "2|Playlist|Viaggio|3|No", "1|CD|Rock|2|Si"));
}

// CR and LF each become one space, hence two between the words. A line break left in would split
// the entry and put "righe" on a config line of its own. The exclusion entry gets the same text.
TEST_F(Retitle, ATitleWithALineBreakIsWrittenOnOneLine)
{
    dialogs.answerInput(QStringLiteral("Due\r\nrighe"));
    dialogs.answerQuestion(false);
    retitle(row(QStringLiteral("CD"), QStringLiteral("1")));
    EXPECT_TRUE(arch.config().contains("cd1=Due  righe\r\n\r\n[ESCLUDI-PLAYLIST]"));
    EXPECT_TRUE(arch.config().endsWith("[ESCLUDI-CD]\r\ncd1=Due  righe\r\n\r\n"));
}

} // namespace
