/*
 * Deletes playlists, CDs and the auto-scan folder from a temporary archive, and checks what is
 * left byte by byte. Each test writes config.ini and the list files, queues the answer to the
 * confirmation, calls erase and then reads back the configuration, the data folder, the listing
 * and the dialogs. The answer must be queued before the delete, which asks at once. A deleted
 * number leaves no gap: titles, exclusions and list files above it move down by one together, and
 * a failure on the way must leave all three as they were.
 */
#include "store/FileError.h"
#include "tests/collections/CollectionsFixture.h"

#include <QFile>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using collections::DeleteOutcome;
using Kind = FakeDialogs::Kind;

class Delete : public CollectionsTest {
protected:
    // Playlists 1 to 4 ("Uno" to "Quattro") with their list files, no CD.
    void fourPlaylists(const QByteArray &exclusions = {})
    {
        // The exclusions come last in the file, so tests that look at them alone can compare just
        // the end of config.ini.
        arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=Uno\r\npl2=Due\r\npl3=Tre\r\npl4=Quattro\r\n[TITOLI-CD]\r\n"
                         "[ESCLUDI-PLAYLIST]\r\n"
                         + exclusions);
        // Playlist n gets n songs under "Pn", so after the renames both the bytes and the song
        // count tell which playlist a file came from.
        for (int n = 1; n <= 4; ++n)
            arch.writeData(QStringLiteral("plfile_%1.dat").arg(n), songs("P" + QByteArray::number(n), n));
    }
};

TEST_F(Delete, APlaylistInTheMiddleTakesItsKeyAndFileAndTheOnesAboveMoveDown)
{
    fourPlaylists();
    dialogs.answerQuestion(true);
    EXPECT_EQ(erase(row(QStringLiteral("Playlist"), QStringLiteral("2"))), DeleteOutcome::Deleted);
    // The order of the keys shows the steps: pl2 is removed, Tre is written as a new pl2 at the
    // end of the section, Quattro replaces the value of pl3 where it stands, and pl4 goes. The
    // rewritten file also has a blank line after each section.
    EXPECT_EQ(arch.config(),
              "[TITOLI-PLAYLIST]\r\npl1=Uno\r\npl3=Quattro\r\npl2=Tre\r\n\r\n[TITOLI-CD]\r\n\r\n"
              "[ESCLUDI-PLAYLIST]\r\n\r\n");
    EXPECT_EQ(dataFolder(),
              (QMap<QString, QByteArray>{{"plfile_1.dat", songs("P1", 1)},
                                         {"plfile_2.dat", songs("P3", 3)},
                                         {"plfile_3.dat", songs("P4", 4)}}));
    // The cells are number, kind, title, songs and whether the collection is searched; the counts
    // 1, 3 and 4 show that each title kept its own list file.
    EXPECT_THAT(listedRows(), ElementsAre("1|Playlist|Uno|1|Si", "2|Playlist|Tre|3|Si", "3|Playlist|Quattro|4|Si"));

    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.calls()[0].kind, Kind::Question);
    EXPECT_EQ(dialogs.calls()[0].caption, QStringLiteral("Elimina playlist"));
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Sei sicuro di voler eliminare questa playlist dal database?"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Playlist eliminata.")});
}

TEST_F(Delete, TheHighestPlaylistGoesAloneAndNoOtherFileIsRenamed)
{
    fourPlaylists();
    dialogs.answerQuestion(true);
    erase(row(QStringLiteral("Playlist"), QStringLiteral("4")));
    EXPECT_EQ(arch.config(),
              "[TITOLI-PLAYLIST]\r\npl1=Uno\r\npl2=Due\r\npl3=Tre\r\n\r\n[TITOLI-CD]\r\n\r\n"
              "[ESCLUDI-PLAYLIST]\r\n\r\n");
    EXPECT_EQ(dataFolder().keys(), QStringList({"plfile_1.dat", "plfile_2.dat", "plfile_3.dat"}));
    // Renames of other paths are allowed here, since the deleted playlist's own file may be moved
    // aside before it goes.
    for (const auto &[from, to] : std::as_const(files.renames)) {
        for (int n = 1; n <= 3; ++n) {
            EXPECT_NE(from, arch.paths().playlistFile(n));
            EXPECT_NE(to, arch.paths().playlistFile(n));
        }
    }
}

TEST_F(Delete, CdExclusionsMoveDownWithTheirCollections)
{
    // The exclusion's text differs from the title on purpose: "Jazz vecchio" must move to cd2 as
    // it is, not be written anew from the title "Jazz".
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Pop\r\ncd3=Jazz\r\n[ESCLUDI-CD]\r\ncd3=Jazz vecchio\r\n");
    for (int n = 1; n <= 3; ++n)
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), songs("C" + QByteArray::number(n), n));
    dialogs.answerQuestion(true);
    EXPECT_EQ(erase(row(QStringLiteral("CD"), QStringLiteral("1"))), DeleteOutcome::Deleted);
    EXPECT_EQ(arch.config(), "[TITOLI-CD]\r\ncd2=Jazz\r\ncd1=Pop\r\n\r\n[ESCLUDI-CD]\r\ncd2=Jazz vecchio\r\n\r\n");
    EXPECT_EQ(dataFolder(),
              (QMap<QString, QByteArray>{{"cdfile_1.dat", songs("C2", 2)}, {"cdfile_2.dat", songs("C3", 3)}}));
    // Jazz is still the excluded one under its new number, hence the "No" in its last cell.
    EXPECT_THAT(listedRows(), ElementsAre("1|CD|Pop|2|Si", "2|CD|Jazz|3|No"));
    EXPECT_EQ(dialogs.calls()[0].caption, QStringLiteral("Elimina CD"));
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Sei sicuro di voler eliminare questo CD dal database?"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("CD eliminato.")});
}

TEST_F(Delete, ExclusionKeysMoveInAscendingOrderWhateverTheirPlace)
{
    // Taken in file order, pl3 would become pl2 first and overwrite Due before it had moved. In
    // ascending order Due goes to pl1, which frees pl2 for Tre.
    fourPlaylists("pl3=Tre\r\npl2=Due\r\n");
    dialogs.answerQuestion(true);
    erase(row(QStringLiteral("Playlist"), QStringLiteral("1")));
    EXPECT_TRUE(arch.config().endsWith("[ESCLUDI-PLAYLIST]\r\npl1=Due\r\npl2=Tre\r\n\r\n"))
        << arch.config().constData();
}

TEST_F(Delete, AnExcludedPlaylistTakesItsExclusionWithIt)
{
    // The key below the deleted number, pl1, must stay; pl2 must go, or the exclusion would fall
    // on Tre once it becomes playlist 2.
    fourPlaylists("pl1=Uno\r\npl2=Due\r\n");
    dialogs.answerQuestion(true);
    erase(row(QStringLiteral("Playlist"), QStringLiteral("2")));
    EXPECT_TRUE(arch.config().endsWith("[ESCLUDI-PLAYLIST]\r\npl1=Uno\r\n\r\n")) << arch.config().constData();
}

TEST_F(Delete, ExclusionKeysThatNameNoCollectionStayAsTheyAre)
{
    // PL2 counts as playlist 2 whatever its case and comes back as pl1 at the end. A key with no
    // number, or with a leading zero as in pl03, is kept untouched, even though 3 is a playlist's
    // number.
    fourPlaylists("plx=Senza numero\r\npl=Vuota\r\npl03=Zero davanti\r\nPL2=Due\r\n");
    dialogs.answerQuestion(true);
    erase(row(QStringLiteral("Playlist"), QStringLiteral("1")));
    EXPECT_TRUE(arch.config().endsWith(
        "[ESCLUDI-PLAYLIST]\r\nplx=Senza numero\r\npl=Vuota\r\npl03=Zero davanti\r\npl1=Due\r\n\r\n"))
        << arch.config().constData();
}

TEST_F(Delete, AnsweredNoChangesNothing)
{
    fourPlaylists("pl3=Tre\r\n");
    const QByteArray config = arch.config();
    const auto data = dataFolder();
    // No answer is queued in this test, and the fake dialogs then answer no.
    EXPECT_EQ(erase(row(QStringLiteral("Playlist"), QStringLiteral("2"))), DeleteOutcome::Declined);
    EXPECT_EQ(arch.config(), config);
    EXPECT_EQ(dataFolder(), data);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(files.renames.isEmpty());
}

TEST_F(Delete, TheAutoScanFolderTakesItsSectionAndItsList)
{
    arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=Uno\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=0\r\n"
                     "Autofolderpath=C:\\Scaricati\r\nFoldtitle=Scaricati\r\n[TITOLI-CD]\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), songs("P", 1));
    arch.writeData(QStringLiteral("autfold.dat"), songs("C:\\Scaricati", 2));
    // The folder has no number of its own; its row is told by its kind and bears "#".
    const collections::RememberedRow folder = row(QStringLiteral("[cartella]"), QStringLiteral("#"));

    // While the auto-scan is off the folder row names nothing.
    EXPECT_EQ(erase(folder, false), DeleteOutcome::NoCollection);
    EXPECT_TRUE(dialogs.calls().isEmpty());

    dialogs.answerQuestion(true);
    EXPECT_EQ(erase(folder, true), DeleteOutcome::FolderDeleted);
    // The section goes with its header, not just its keys, while the playlist's number stays, as
    // the folder is not part of any numbered run.
    EXPECT_EQ(arch.config(), "[TITOLI-PLAYLIST]\r\npl1=Uno\r\n\r\n[TITOLI-CD]\r\n\r\n");
    EXPECT_EQ(dataFolder().keys(), QStringList{"plfile_1.dat"});
    EXPECT_EQ(dialogs.calls()[0].caption, QStringLiteral("Elimina cartella"));
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Sei sicuro di voler eliminare questa cartella dal database?"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Cartella eliminata.")});
    // With the section gone the auto-scan reads as off, so a later start has no folder to scan.
    EXPECT_FALSE(collections::readAutoScan(arch.archive()));
}

TEST_F(Delete, TheRememberedNumberActsOnTheCollectionThatNowBearsIt)
{
    fourPlaylists();
    // The row carries a kind and a number but no title, so nothing in it can tell that playlist 2
    // has since become another one.
    const collections::RememberedRow second = row(QStringLiteral("Playlist"), QStringLiteral("2"));
    dialogs.answerQuestion(true);
    // One answer for each of the two deletes below, as each asks its own question.
    dialogs.answerQuestion(true);
    erase(second);
    EXPECT_EQ(erase(second), DeleteOutcome::Deleted); // the former playlist 3
    EXPECT_THAT(listedRows(), ElementsAre("1|Playlist|Uno|1|Si", "2|Playlist|Quattro|4|Si"));
    EXPECT_EQ(dataFolder().keys(), QStringList({"plfile_1.dat", "plfile_2.dat"}));

    // The highest number, once deleted, names nothing: nothing is asked or changed.
    const collections::RememberedRow last = row(QStringLiteral("Playlist"), QStringLiteral("2"));
    dialogs.answerQuestion(true);
    erase(last);
    const QByteArray config = arch.config();
    // Empties the record of the earlier questions, so that the check below sees the last delete
    // alone.
    dialogs.clear();
    EXPECT_EQ(erase(last), DeleteOutcome::NoCollection);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(arch.config(), config);
}

TEST_F(Delete, RowsThatNameNoCollection)
{
    fourPlaylists();
    const QByteArray config = arch.config();
    // In turn: no number, zero, one beyond the last, a word, a kind with no collections, a kind in
    // the wrong case and no kind.
    const collections::RememberedRow rows[] = {
        row(QStringLiteral("Playlist"), QString()),
        row(QStringLiteral("Playlist"), QStringLiteral("0")),
        row(QStringLiteral("Playlist"), QStringLiteral("5")),
        row(QStringLiteral("Playlist"), QStringLiteral("due")),
        row(QStringLiteral("CD"), QStringLiteral("1")),
        row(QStringLiteral("playlist"), QStringLiteral("1")),
        row(QString(), QStringLiteral("1")),
    };
    for (const collections::RememberedRow &r : rows)
        EXPECT_EQ(erase(r, true), DeleteOutcome::NoCollection) << r.kind.toStdString() << r.number.toStdString();
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(arch.config(), config);
}

// A title key with an empty value gives no row; every key and file above
// the deleted one still moves down, so none is left beyond the run.
TEST_F(Delete, AnEmptyTitleInTheRunDoesNotStopTheRenumbering)
{
    arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=Uno\r\npl2=\r\npl3=Tre\r\npl4=Quattro\r\n");
    for (int n = 1; n <= 4; ++n)
        arch.writeData(QStringLiteral("plfile_%1.dat").arg(n), songs("P" + QByteArray::number(n), n));
    dialogs.answerQuestion(true);
    erase(row(QStringLiteral("Playlist"), QStringLiteral("1")));
    // The empty title moves like the others: it becomes pl1 at the end, while Tre and Quattro take
    // over pl2 and pl3 in place.
    EXPECT_EQ(arch.config(), "[TITOLI-PLAYLIST]\r\npl2=Tre\r\npl3=Quattro\r\npl1=\r\n\r\n");
    EXPECT_EQ(dataFolder(),
              (QMap<QString, QByteArray>{{"plfile_1.dat", songs("P2", 2)},
                                         {"plfile_2.dat", songs("P3", 3)},
                                         {"plfile_3.dat", songs("P4", 4)}}));
    // The listing starts at 2 because pl1 is empty: a row's number comes from its key, not from
    // its place in the list.
    EXPECT_THAT(listedRows(), ElementsAre("2|Playlist|Tre|3|Si", "3|Playlist|Quattro|4|Si"));
}

TEST_F(Delete, AMissingListFileIsSkippedAndTheRestMoveDown)
{
    fourPlaylists();
    QFile::remove(arch.paths().playlistFile(3));
    dialogs.answerQuestion(true);
    EXPECT_EQ(erase(row(QStringLiteral("Playlist"), QStringLiteral("1"))), DeleteOutcome::Deleted);
    // The gap moves down as well: Tre, now playlist 2, still has no file, and Quattro's songs must
    // land in plfile_3.dat, not fill the hole at 2.
    EXPECT_EQ(dataFolder(),
              (QMap<QString, QByteArray>{{"plfile_1.dat", songs("P2", 2)}, {"plfile_3.dat", songs("P4", 4)}}));
    EXPECT_EQ(arch.config(),
              "[TITOLI-PLAYLIST]\r\npl2=Tre\r\npl3=Quattro\r\npl1=Due\r\n\r\n[TITOLI-CD]\r\n\r\n"
              "[ESCLUDI-PLAYLIST]\r\n\r\n");
}

// Any rename that fails (a permission, an I/O error) leaves the archive
// exactly as it was, and the error names the file.
TEST_F(Delete, ARenameThatFailsUndoesEveryRenameAndCommitsNothing)
{
    // The deleted playlist's own file is among them, as it too is renamed before it goes. The
    // three cases thus fail with no move, one move and two moves to undo.
    const QString sources[] = {arch.paths().playlistFile(2), arch.paths().playlistFile(3),
                               arch.paths().playlistFile(4)};
    for (const QString &failing : sources) {
        fourPlaylists("pl3=Tre\r\npl4=Quattro\r\n");
        const QByteArray config = arch.config();
        const auto data = dataFolder();
        // Only renames that start from this path fail. The undo starts from the new names, so it
        // can still put the files back.
        files.failRenameFrom = {failing};
        dialogs.clear();
        dialogs.answerQuestion(true);
        try {
            erase(row(QStringLiteral("Playlist"), QStringLiteral("2")));
            ADD_FAILURE() << "no error when renaming " << failing.toStdString();
        } catch (const FileError &e) {
            // The target is left out of the check, since the name the deleted file is moved to is
            // not fixed here.
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Cannot rename file ") + failing + QStringLiteral(" to ")))
                << e.message().toStdString();
        }
        EXPECT_EQ(arch.config(), config) << failing.toStdString();
        EXPECT_EQ(dataFolder(), data) << failing.toStdString();
        EXPECT_TRUE(dialogs.messages().isEmpty());
    }
}

// A folder in place of a list file moves with its collection; in place of
// the deleted one's own file it stays, and nothing may be moved onto it.
TEST_F(Delete, AFolderInPlaceOfAListFile)
{
    arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=Uno\r\npl2=Due\r\npl3=Tre\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), songs("P1", 1));
    arch.makeFolder(QStringLiteral("data/plfile_2.dat"));
    arch.writeData(QStringLiteral("plfile_3.dat"), songs("P3", 3));
    dialogs.answerQuestion(true);
    erase(row(QStringLiteral("Playlist"), QStringLiteral("1")));
    // Due's folder took the name of the deleted plfile_1.dat, which sets up the second delete:
    // playlist 1 now has a folder where its list file should be.
    EXPECT_EQ(dataFolder(),
              (QMap<QString, QByteArray>{{"plfile_1.dat", "<folder>"}, {"plfile_2.dat", songs("P3", 3)}}));
    EXPECT_EQ(arch.config(), "[TITOLI-PLAYLIST]\r\npl2=Tre\r\npl1=Due\r\n\r\n");

    const QByteArray config = arch.config();
    const auto data = dataFolder();
    dialogs.answerQuestion(true);
    try {
        erase(row(QStringLiteral("Playlist"), QStringLiteral("1")));
        ADD_FAILURE() << "Tre's songs were moved onto a folder";
    } catch (const FileError &e) {
        // The folder stays at plfile_1.dat, so moving Tre's file from 2 to 1 is the rename that
        // fails, and the error names both paths.
        EXPECT_EQ(e.message(),
                  QStringLiteral("Cannot rename file %1 to %2")
                      .arg(arch.paths().playlistFile(2), arch.paths().playlistFile(1)));
    }
    EXPECT_EQ(arch.config(), config);
    EXPECT_EQ(dataFolder(), data);
}

// Replaces config.ini by a folder when the confirmation is asked, so that the
// archive can no longer be read when the delete is made.
class UnreadableConfig : public FakeDialogs {
public:
    explicit UnreadableConfig(const TempArchive &arch)
        : arch_(arch)
    {
    }
    bool askQuestion(const QString &caption, const QString &text) override
    {
        // Called to record the question; its answer is dropped, as this class says yes itself.
        FakeDialogs::askQuestion(caption, text);
        QFile::remove(arch_.paths().configFile());
        // Making a folder inside config.ini turns config.ini itself into a folder, which cannot be
        // opened as a file.
        arch_.makeFolder(QStringLiteral("config.ini/bloccato"));
        return true;
    }

private:
    const TempArchive &arch_;
};

// What the delete moves is read again under the lock, after the question: a
// configuration gone meanwhile stops it before anything moves.
TEST_F(Delete, AConfigurationGoneWhileAskingStopsItBeforeAnythingMoves)
{
    fourPlaylists();
    const auto data = dataFolder();
    UnreadableConfig unreadable(arch);
    try {
        // Called directly, because erase() would pass the fixture's own dialogs instead of these.
        collections::deleteCollection(archive, unreadable, row(QStringLiteral("Playlist"), QStringLiteral("1")), false);
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + arch.paths().configFile());
    }
    EXPECT_EQ(dataFolder(), data);
    EXPECT_TRUE(files.renames.isEmpty());
    EXPECT_TRUE(unreadable.messages().isEmpty());
}

TEST_F(Delete, OneOfFiveThousandCds)
{
    QByteArray config = "[TITOLI-CD]\r\n";
    for (int n = 1; n <= 5000; ++n) {
        config += "cd" + QByteArray::number(n) + "=Disco " + QByteArray::number(n) + "\r\n";
        // Each file holds its own number as its one song, so its bytes tell where it came from
        // after 4999 moves.
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), QByteArray::number(n) + "\r\n");
    }
    arch.writeConfig(config);
    dialogs.answerQuestion(true);
    erase(row(QStringLiteral("CD"), QStringLiteral("1")));
    const auto data = dataFolder();
    // An assertion that ends the test, as does the one on the rows: first() and last() below must
    // not be called on an empty list.
    ASSERT_EQ(data.size(), 4999);
    EXPECT_EQ(data.value(QStringLiteral("cdfile_1.dat")), "2\r\n");
    EXPECT_EQ(data.value(QStringLiteral("cdfile_4999.dat")), "5000\r\n");
    const QStringList rows = listedRows();
    ASSERT_EQ(rows.size(), 4999);
    EXPECT_EQ(rows.first(), QStringLiteral("1|CD|Disco 2|1|Si"));
    // The rows are in numeric order; sorted as text, 999 would come last instead of 4999.
    EXPECT_EQ(rows.last(), QStringLiteral("4999|CD|Disco 5000|1|Si"));
}

} // namespace
