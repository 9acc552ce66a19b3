/*
 * Checks the extension test for song paths and SingleSongList, the table of songs added one by
 * one. Paths live in filelist.dat and titles in filetitle.dat, paired by line number, so the two
 * must stay equally long and in the same order. load reads both files; edit, remove and removeAll
 * change only the list in memory and tell the user to apply; apply then writes both files. Row
 * numbers start at 1 and follow the present order, so they shift after a removal. In these tests
 * an unanswered prompt acts as Cancel and an unanswered question as No.
 */
#include "collections/SingleSongList.h"
#include "platform/fake/FakeDialogs.h"
#include "store/ArchiveConfig.h"
#include "store/FileError.h"
#include "tests/support/ModelRows.h"
#include "tests/support/TempArchive.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using config::hasRecognisedExtension;
using collections::SingleSongList;

// Shown after a change that so far exists in memory only.
const QString kApply = QStringLiteral("Clicca su Applica per salvare le modifiche.");
const QString kTitlesMissing =
    QStringLiteral("Impossibile aprire il file contenente l'elenco dei titoli del file. File non trovato.");
const QString kSongsMissing =
    QStringLiteral("Impossibile aprire il file contenente l'elenco dei canzoni aggiunte. File non trovato.");
const QStringList kPatterns = {QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.flac")};

// The last three characters, with "*." put before them, are compared with the patterns without
// regard to case. No dot is looked for in the path, so "bramp3" and even "mp3" pass, while "p3" is
// too short.
TEST(SingleSongExtension, TheLastThreeCharactersAgainstThePatterns)
{
    struct Case {
        const char *path;
        bool accepted;
    };
    const Case cases[] = {
        {"C:\\Musica\\brano.MP3", true},
        {"C:\\Musica\\brano.wma", true},
        {"C:\\Musica\\brano.flac", false}, // "*.lac": a four-letter extension never matches
        {"C:\\Musica\\brano.ogg", false},
        {"C:\\Musica\\bramp3", true}, // only the last three count
        {"mp3", true},
        {"p3", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hasRecognisedExtension(QString::fromUtf8(c.path), kPatterns), c.accepted) << c.path;
    // Case is ignored on the pattern's side too. With no patterns the path is refused.
    EXPECT_TRUE(hasRecognisedExtension(QStringLiteral("a.mp3"), {QStringLiteral("*.MP3")}));
    EXPECT_FALSE(hasRecognisedExtension(QStringLiteral("a.mp3"), {}));
}

class SingleSongs : public ::testing::Test {
protected:
    void write(const QByteArray &list, const QByteArray &titles)
    {
        arch.writeData(QStringLiteral("filelist.dat"), list);
        arch.writeData(QStringLiteral("filetitle.dat"), titles);
    }

    // Writes A, B and C with their titles and loads them.
    void loadThree()
    {
        write("C:\\A.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\n", "Alfa\r\nBeta\r\nGamma\r\n");
        // load returns the error messages, so an empty list means that both files were read. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(songs.load(arch.archive()).isEmpty());
    }

    QStringList rows() const { return modelRows(songs); }

    TempArchive arch;
    FakeDialogs dialogs;
    SingleSongList songs;
};

TEST_F(SingleSongs, LoadsBothFilesLineForLine)
{
    loadThree();
    EXPECT_THAT(rows(), ElementsAre("1|C:\\A.mp3|Alfa", "2|C:\\B.mp3|Beta", "3|C:\\C.mp3|Gamma"));
    EXPECT_EQ(songs.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Nome del file"));
}

TEST_F(SingleSongs, AMissingFileIsNamedAndNothingIsLoaded)
{
    arch.makeFolder(QStringLiteral("data"));
    // Both files are checked before giving up, and the message about the titles comes first.
    EXPECT_EQ(songs.load(arch.archive()), QStringList({kTitlesMissing, kSongsMissing}));
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\A.mp3\r\n");
    EXPECT_EQ(songs.load(arch.archive()), QStringList{kTitlesMissing});
    // The paths could be read, yet nothing is kept: a list with only one half of its pairs is
    // never shown.
    EXPECT_EQ(songs.count(), 0);
    QFile::remove(arch.paths().fileList());
    arch.writeData(QStringLiteral("filetitle.dat"), "Alfa\r\n");
    EXPECT_EQ(songs.load(arch.archive()), QStringList{kSongsMissing});
}

// Lines written on Windows (Windows-1252) show their accents, and those not
// changed are written back byte for byte.
TEST_F(SingleSongs, UnchangedLinesKeepTheirBytes)
{
    // \xE0 and \xE9 are not valid UTF-8 where they stand, so these lines are read as Windows-1252.
    // The path lines end in a lone LF and a lone CR, to show that both are taken as line ends.
    write("C:\\Citt\xE0.mp3\nC:\\B.mp3\r", "Perch\xE9\r\nBeta\r\n");
    songs.load(arch.archive());
    EXPECT_THAT(rows(), ElementsAre("1|C:\\Città.mp3|Perché", "2|C:\\B.mp3|Beta"));
    dialogs.answerInput(QStringLiteral("C:\\Più.mp3"));
    dialogs.answerInput(QStringLiteral("Più"));
    songs.edit(2, dialogs, kPatterns);
    songs.apply(arch.archive());
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\Citt\xE0.mp3\r\nC:\\Pi\xC3\xB9.mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Perch\xE9\r\nPi\xC3\xB9\r\n");
}

// The song list sets the length. With two songs and one title the second title is empty and is
// written as a blank line; with one song and three titles the last two are dropped. Without this
// the lines would no longer pair up after a later change.
TEST_F(SingleSongs, ATitlesFileShorterOrLongerIsMadeToMatchTheSongs)
{
    write("C:\\A.mp3\r\nC:\\B.mp3\r\n", "Alfa\r\n");
    songs.load(arch.archive());
    EXPECT_THAT(rows(), ElementsAre("1|C:\\A.mp3|Alfa", "2|C:\\B.mp3|"));
    songs.apply(arch.archive());
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Alfa\r\n\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\A.mp3\r\nC:\\B.mp3\r\n");

    write("C:\\A.mp3\r\n", "Alfa\r\nBeta\r\nGamma\r\n");
    songs.load(arch.archive());
    songs.apply(arch.archive());
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Alfa\r\n");
}

TEST_F(SingleSongs, EditChangesPathAndTitleInTheListOnly)
{
    loadThree();
    // The answers are used in order: first the path, then the title.
    dialogs.answerInput(QStringLiteral("C:\\Nuovo\\brano.MP3"));
    dialogs.answerInput(QStringLiteral("Nuovo titolo"));
    EXPECT_TRUE(songs.edit(2, dialogs, kPatterns));
    EXPECT_THAT(rows(), ElementsAre("1|C:\\A.mp3|Alfa", "2|C:\\Nuovo\\brano.MP3|Nuovo titolo", "3|C:\\C.mp3|Gamma"));
    EXPECT_EQ(dialogs.messages(), QStringList{kApply});
    const QList<FakeDialogs::Call> prompts = dialogs.callsOf(FakeDialogs::Kind::Input);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].caption, QStringLiteral("Inserisci il nuovo nome del file: "));
    EXPECT_EQ(prompts[0].text, QStringLiteral("Modifica nome file"));
    EXPECT_EQ(prompts[0].defaultText, QStringLiteral("C:\\B.mp3"));
    EXPECT_EQ(prompts[1].caption, QStringLiteral("Inserisci il nuovo titolo per il file da modificare: "));
    EXPECT_EQ(prompts[1].text, QStringLiteral("Modifica titolo"));
    EXPECT_EQ(prompts[1].defaultText, QStringLiteral("Beta"));
    // The file still has the old path, because apply was not called.
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\A.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\n");
}

TEST_F(SingleSongs, EditRefusals)
{
    loadThree();
    struct Case {
        QString path;
        QString error;
    };
    // The first path fails the extension test. The second is fine in itself but already belongs to
    // song 3, while song 1 is being edited.
    const Case cases[] = {
        {QStringLiteral("C:\\brano.flac"),
         QStringLiteral("Scrivi un file con l' estensione appropriata, stabilita nel form avanzate.")},
        {QStringLiteral("C:\\C.mp3"),
         QStringLiteral("Canzone già presente nell'archivio. Selezionane o scrivine un'altra.")},
    };
    for (const Case &c : cases) {
        // Clears the record of the previous case, so that the errors and prompts counted below
        // belong to this one alone.
        dialogs.clear();
        dialogs.answerInput(c.path);
        EXPECT_FALSE(songs.edit(1, dialogs, kPatterns));
        EXPECT_EQ(dialogs.errors(), QStringList{c.error});
        EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Input).size(), 1); // no title asked
    }
    EXPECT_THAT(rows(), ElementsAre("1|C:\\A.mp3|Alfa", "2|C:\\B.mp3|Beta", "3|C:\\C.mp3|Gamma"));
}

TEST_F(SingleSongs, ItsOwnPathIsAcceptedAndUnchangedTextsChangeNothing)
{
    loadThree();
    // Cancel keeps both defaults, so path and title stay the same. That returns false without a
    // message, as there is nothing to apply.
    EXPECT_FALSE(songs.edit(1, dialogs, kPatterns)); // Cancel twice
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Input).size(), 2);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.errors().isEmpty());

    dialogs.answerInput(QStringLiteral("C:\\A.mp3"));
    dialogs.answerInput(QStringLiteral("Alfa nuova"));
    // The search for duplicates must leave out the edited row itself; otherwise a title could not
    // be changed while its path stays.
    EXPECT_TRUE(songs.edit(1, dialogs, kPatterns));
    EXPECT_EQ(rows().first(), QStringLiteral("1|C:\\A.mp3|Alfa nuova"));
}

TEST_F(SingleSongs, RemoveOneRenumbersTheRows)
{
    loadThree();
    EXPECT_FALSE(songs.remove(2, dialogs)); // answered No
    dialogs.answerQuestion(true);
    EXPECT_TRUE(songs.remove(2, dialogs));
    EXPECT_THAT(rows(), ElementsAre("1|C:\\A.mp3|Alfa", "2|C:\\C.mp3|Gamma"));
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Question)[0].caption, QStringLiteral("Cancella canzone"));
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Question)[0].text,
              QStringLiteral("Sei sicuro di voler eliminare la canzone aggiunta?"));
    // Two questions were asked but there is one message: the No gave none.
    EXPECT_EQ(dialogs.messages(), QStringList{kApply});
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\A.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\n");
}

TEST_F(SingleSongs, ANumberBeyondTheRowsDoesNothing)
{
    loadThree();
    dialogs.answerQuestion(true);
    // Number 3 is still valid here. Its removal leaves rows 1 and 2, so the same number is out of
    // range from now on.
    songs.remove(3, dialogs);
    dialogs.clear();
    // The range is checked before a dialog opens, so even the question for the removal is not
    // asked. 0 is refused as well, since numbers start at 1.
    EXPECT_FALSE(songs.remove(3, dialogs));
    EXPECT_FALSE(songs.edit(3, dialogs, kPatterns));
    EXPECT_FALSE(songs.edit(0, dialogs, kPatterns));
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// After row 1 of A, B, C is removed, number 1 is B: its path and title are
// the defaults, so Cancel leaves B as it is.
TEST_F(SingleSongs, ThePromptsStartFromTheSongThatNowBearsTheNumber)
{
    loadThree();
    dialogs.answerQuestion(true);
    songs.remove(1, dialogs);
    dialogs.clear();
    EXPECT_FALSE(songs.edit(1, dialogs, kPatterns));
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Input)[0].defaultText, QStringLiteral("C:\\B.mp3"));
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Input)[1].defaultText, QStringLiteral("Beta"));
    EXPECT_THAT(rows(), ElementsAre("1|C:\\B.mp3|Beta", "2|C:\\C.mp3|Gamma"));
}

TEST_F(SingleSongs, RemovingTheOnlySongAndApplyingLeavesBothFilesEmpty)
{
    write("C:\\A.mp3\r\n", "Alfa\r\n");
    songs.load(arch.archive());
    dialogs.answerQuestion(true);
    songs.remove(1, dialogs);
    songs.apply(arch.archive());
    // The files must remain, with a length of 0. If they were deleted, the next load would report
    // them as not found.
    EXPECT_TRUE(arch.exists(QStringLiteral("data/filelist.dat")));
    EXPECT_TRUE(arch.exists(QStringLiteral("data/filetitle.dat")));
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), QByteArray());
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), QByteArray());
}

TEST_F(SingleSongs, RemoveAllEmptiesTheListOnlyOnYes)
{
    loadThree();
    // No answer is queued yet, so this counts as No and the three songs stay.
    EXPECT_FALSE(songs.removeAll(dialogs));
    EXPECT_EQ(songs.count(), 3);
    dialogs.answerQuestion(true);
    EXPECT_TRUE(songs.removeAll(dialogs));
    EXPECT_EQ(songs.count(), 0);
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Question)[0].caption, QStringLiteral("Reset canzoni aggiunte"));
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Question)[0].text,
              QStringLiteral("Sei sicuro di voler eliminare tutte le canzoni aggiunte singolarmente dall'archivio?"));
    EXPECT_EQ(dialogs.messages(), QStringList{kApply});
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Alfa\r\nBeta\r\nGamma\r\n");
}

// apply writes two files that must agree, so a failure halfway must not leave one new and one old.
// Titles go first; if the song list then fails, the old titles are put back.
TEST_F(SingleSongs, ApplyWritesTheTitlesFirstAndUndoesThemWhenTheSongListFails)
{
    loadThree();
    dialogs.answerQuestion(true);
    songs.remove(2, dialogs);

    // The song list cannot be written: the titles go back to what they were.
    QFile::remove(arch.paths().fileList());
    // A folder with something in it takes the name of the file, so the file can be neither opened
    // for writing nor moved over it.
    arch.makeFolder(QStringLiteral("data/filelist.dat/bloccato"));
    EXPECT_THROW(songs.apply(arch.archive()), FileError);
    // The list in memory is A and C, so the titles written first would have been Alfa and Gamma.
    // Finding Beta here shows that they were put back.
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Alfa\r\nBeta\r\nGamma\r\n");

    // The titles cannot be written: the song list is not touched.
    QDir(arch.path(QStringLiteral("data/filelist.dat"))).removeRecursively();
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\A.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\n");
    QFile::remove(arch.paths().fileTitles());
    arch.makeFolder(QStringLiteral("data/filetitle.dat/bloccato"));
    EXPECT_THROW(songs.apply(arch.archive()), FileError);
    // The removal of B did not reach this file: the failure on the titles came before the song
    // list was written.
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\A.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\n");
}

// A line break inside a path or title would add a line to one file only, and each later title
// would then belong to the wrong song. One LF gives one space, CR LF gives two.
TEST_F(SingleSongs, APathOrTitleWithALineBreakIsKeptOnOneLine)
{
    loadThree();
    dialogs.answerInput(QStringLiteral("C:\\Due\nrighe.mp3"));
    dialogs.answerInput(QStringLiteral("Titolo\r\nspezzato"));
    songs.edit(1, dialogs, kPatterns);
    songs.apply(arch.archive());
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\Due righe.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Titolo  spezzato\r\nBeta\r\nGamma\r\n");
}

} // namespace
