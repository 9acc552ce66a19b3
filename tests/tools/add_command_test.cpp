/*
 * Runs the built verlindo-cli as a process of its own with the `add` command, then checks its exit
 * code, its output and the exact bytes left in the archive. The AddCommand fixture prepares a
 * first-run config and an empty data folder; AddRefused builds on it with a table of songs and
 * titles to be turned down. The exit codes expected are 0 for a song added, 1 for a refusal or a
 * failed write, and 2 for wrong arguments or a folder with no archive.
 */
#include "store/ArchiveSetup.h"
#include "tests/support/TempArchive.h"

#include <QProcess>

#include "tests/tools/CliRun.h"

#include <gtest/gtest.h>

namespace {

CliRun add(const QStringList &arguments)
{
    return cli(QStringList{QStringLiteral("add")} + arguments);
}

class AddCommand : public ::testing::Test {
protected:
    AddCommand()
    {
        arch.writeConfig(archive::firstRunConfig());
        arch.makeFolder(QStringLiteral("data"));
    }

    // Everything the command may write.
    QList<QByteArray> files() const
    {
        // A file that is not there reads as empty, so this list can't show that an empty one was
        // created; that takes exists().
        return {arch.config(), arch.data(QStringLiteral("filelist.dat")), arch.data(QStringLiteral("filetitle.dat"))};
    }

    TempArchive arch;
};

TEST_F(AddCommand, AddsASongAndPrintsItsLineNumber)
{
    CliRun run = add({arch.root(), QStringLiteral("C:\\Varie\\perché.mp3"), QStringLiteral("Perché no")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "filelist\t1\n");
    run = add({arch.root(), QStringLiteral("brano.ogg"), QStringLiteral("Brano")});
    EXPECT_EQ(run.out, "filelist\t2\n");
    // Line N of one file belongs to line N of the other, and N is the number printed. The texts
    // are UTF-8 (é is C3 A9), and every line, the last included, ends in CR LF.
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\Varie\\perch\xC3\xA9.mp3\r\nbrano.ogg\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Perch\xC3\xA9 no\r\nBrano\r\n");
    // The whole config is compared, so a change to anything but IsList fails too.
    EXPECT_EQ(arch.config(), archive::firstRunConfig().replace("IsList=0", "IsList=1"));
}

struct RefusedCase {
    QString song;
    QString title;
    QByteArray message;
};

// The refusal of a 256-character song or title.
QByteArray tooLong(const char *what)
{
    // The count is fixed in the text, so a case using this message must be exactly 256 units long.
    return what
        + QByteArray(" ha 256 caratteri: la finestra \"Aggiungi singole canzoni\" ne accetta al massimo 255. "
                     "Nulla \xC3\xA8 stato aggiunto.");
}

class AddRefused : public AddCommand, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AddRefused, PrintsTheMessageAndWritesNothing)
{
    // The list needs a song already in it for the duplicate case, and it gives the other cases
    // something that must stay untouched.
    arch.writeData(QStringLiteral("filelist.dat"), "doppio.mp3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "Doppio\r\n");
    const QList<QByteArray> before = files();
    const CliRun run = add({arch.root(), GetParam().song, GetParam().title});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, GetParam().message + '\n');
    EXPECT_EQ(files(), before);
}

// Each case has a single fault, so the message can't come from another check. The three long ones
// all reach 256: 252 letters and 4 for ".mp3"; 126 clefs of two UTF-16 units each and 4, though
// only 130 characters; and a title of 256. A count by characters would let the clefs through.
INSTANTIATE_TEST_SUITE_P(
    Songs, AddRefused,
    ::testing::Values(RefusedCase{QStringLiteral("brano.flac"), QStringLiteral("x"),
                                  "Scrivi un file con l' estensione appropriata, stabilita nel form avanzate."},
                      RefusedCase{QStringLiteral("brano.mp3"), QString(), "Specifica un titolo per la canzone."},
                      RefusedCase{QStringLiteral("doppio.mp3"), QStringLiteral("x"),
                                  "Canzone gi\xC3\xA0 presente nell'archivio. Selezionane o scrivine un'altra."},
                      RefusedCase{QStringLiteral("a\ncapo.mp3"), QStringLiteral("x"),
                                  "Il nome del file contiene un ritorno a capo. Scrivilo su una sola riga."},
                      // Longer than the dialog's boxes take, counted as they count: UTF-16 units.
                      RefusedCase{QString(252, u'a') + QStringLiteral(".mp3"), QStringLiteral("x"),
                                  tooLong("La canzone")},
                      RefusedCase{QStringLiteral("\U0001D11E").repeated(126) + QStringLiteral(".mp3"),
                                  QStringLiteral("x"), tooLong("La canzone")},
                      RefusedCase{QStringLiteral("brano.mp3"), QString(256, u'T'), tooLong("Il titolo")}));

TEST_F(AddCommand, TakesASongAndATitleAsLongAsTheDialogTakes)
{
    // 251 letters and ".mp3" make 255, the longest song accepted; the title is at its own limit of
    // 255. One unit more is a refused case.
    const QString song = QString(251, u'a') + QStringLiteral(".mp3");
    const CliRun run = add({arch.root(), song, QString(255, u'T')});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), song.toUtf8() + "\r\n");
}

TEST_F(AddCommand, AListFileThatCannotBeWrittenFailsAndLeavesTheArchive)
{
    // A folder in the file's place makes the write fail for any user, even root, whom file
    // permissions would not stop.
    arch.makeFolder(QStringLiteral("data/filelist.dat"));
    const QList<QByteArray> before = files();
    const CliRun run = add({arch.root(), QStringLiteral("brano.mp3"), QStringLiteral("Brano")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("Cannot create file ")) << run.err.toStdString();
    EXPECT_EQ(files(), before);
    // Checked apart from files(), where a title file left empty would look the same as none.
    EXPECT_FALSE(arch.exists(QStringLiteral("data/filetitle.dat")));
}

TEST(AddCommandArguments, NoArchiveOrWrongArgumentsExitWithTwo)
{
    // Has no config.ini, so it is no archive; the command must not turn it into one by making
    // files or folders.
    TempArchive empty;
    CliRun run = add({empty.root(), QStringLiteral("brano.mp3"), QStringLiteral("Brano")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("config.ini"));
    EXPECT_FALSE(empty.exists(QStringLiteral("data")));
    EXPECT_FALSE(empty.exists(QStringLiteral("config.ini")));

    // One argument too few, then one too many. The folder still has no config.ini, yet the usage
    // line is expected, so wrong arguments must be reported ahead of the missing archive.
    for (const QStringList &args :
         {QStringList{empty.root(), QStringLiteral("brano.mp3")},
          QStringList{empty.root(), QStringLiteral("a.mp3"), QStringLiteral("A"), QStringLiteral("B")}}) {
        run = add(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("Uso: verlindo-cli add ")) << run.err.toStdString();
    }
}

} // namespace
