/*
 * Checks the text verlindo-cli prints: how control characters in titles and paths come out of
 * search, list, stats and import, and how the help, version and usage texts agree. The escaping
 * tests share an archive full of awkward bytes. The help tests read the command names from the
 * program's own overview, then ask each command for its help and for its answer to a wrong flag.
 */
#include "about/Version.h"
#include "tests/support/TempArchive.h"

#include <QFile>
#include <QProcess>

#include "tests/tools/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Whether the output holds a control byte other than the TABs between fields and the line ends.
bool holdsControl(const QByteArray &out)
{
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass as less than
    // 0x20; the cast makes it 195, so accented letters are not taken for controls.
    return std::any_of(out.begin(), out.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7f;
    });
}

// Two CDs whose titles and paths hold a TAB, an ESC, other controls and DEL,
// beside backslashes that are the archive's own.
class EscapedOutput : public ::testing::Test {
protected:
    EscapedOutput()
    {
        arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-CD]\r\ncd1=Rock\tanni \x1b[1m80\r\ncd2=Jazz\x7f\r\n"
                         "[ESCLUDI-CD]\r\ncd2=Jazz\x7f\r\n");
        // ESC is octal here because \x takes every hex digit that follows: \x1bd would be read as
        // one number, swallowing the "d". The \xE0 is "à" in Windows-1252.
        arch.writeData(QStringLiteral("cdfile_1.dat"),
                       "Musica\\a\tb.mp3\r\nMusica\\c\033d\x01.mp3\r\nMusica\\tango.mp3\r\nCitt\xE0.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "jazz.mp3\r\n");
    }

    CliRun run(const QString &command) { return cli({command, arch.root()}); }

    TempArchive arch;
};

TEST_F(EscapedOutput, SearchEscapesControlsAndKeepsBackslashes)
{
    const CliRun found = cli({QStringLiteral("search"), QStringLiteral("--all"), arch.root(), QStringLiteral("mp3")});
    EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
    // TAB becomes \t, ESC becomes \e, and other controls \x with two hex digits. The archive's own
    // backslashes are not doubled, so Musica\tango.mp3 is a separator before "tango". The byte E0
    // is printed as UTF-8, C3 A0, and the excluded cd2 is among the five songs.
    EXPECT_EQ(found.out,
              "CD\tRock\\tanni \\e[1m80\tMusica\\a\\tb.mp3\n"
              "CD\tRock\\tanni \\e[1m80\tMusica\\c\\ed\\x01.mp3\n"
              "CD\tRock\\tanni \\e[1m80\tMusica\\tango.mp3\n"
              "CD\tRock\\tanni \\e[1m80\tCitt\xC3\xA0.mp3\n"
              "CD\tJazz\\x7f\tjazz.mp3\n"
              "Trovate 5 canzoni su 5\n");
}

TEST_F(EscapedOutput, ListAndStatsEscapeEveryField)
{
    const CliRun listed = run(QStringLiteral("list"));
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The last two fields are the song count and whether the statistics include the CD: Jazz is
    // under [ESCLUDI-CD], hence "No".
    EXPECT_TRUE(listed.out.startsWith("row\t1\tCD\tRock\\tanni \\e[1m80\t4\tSi\nrow\t2\tCD\tJazz\\x7f\t1\tNo\n"))
        << listed.out.toStdString();
    EXPECT_FALSE(holdsControl(listed.out));

    const CliRun stats = run(QStringLiteral("stats"));
    EXPECT_EQ(stats.exitCode, 0) << stats.err.toStdString();
    EXPECT_TRUE(stats.out.contains("\nexcluded\t2\tCD\tJazz\\x7f\t1\n")) << stats.out.toStdString();
    // Jazz is excluded, so Rock's 4 songs are the whole chart.
    EXPECT_TRUE(stats.out.contains("\nslice\tRock\\tanni \\e[1m80 [100.00% - 4]\t100.000000\n"));
    EXPECT_FALSE(holdsControl(stats.out));
    // Every record keeps its number of fields.
    for (const QByteArray &line : stats.out.split('\n')) {
        // A raw TAB in a title would add a field. An "excluded" record has five fields, so four
        // TABs, and a "slice" has three, so two.
        if (line.startsWith("excluded\t")) {
            EXPECT_EQ(line.count('\t'), 4) << line.toStdString();
        } else if (line.startsWith("slice\t")) {
            EXPECT_EQ(line.count('\t'), 2) << line.toStdString();
        }
    }
}

TEST_F(EscapedOutput, TheAutoScanFolderIsPrintedEscaped)
{
    const QString folder = arch.path(QStringLiteral("a\tb"));
    arch.makeFolder(QStringLiteral("a\tb"));
    const CliRun made = cli({QStringLiteral("import"), QStringLiteral("folder"), arch.root(), folder,
                             QStringLiteral("Scaricati"), QStringLiteral("--auto")});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The folder is printed as a Windows path on Z: with its TAB escaped: /tmp/x/a, TAB, b comes
    // out as Z:\tmp\x\a\tb.
    EXPECT_EQ(made.out, "[cartella]\tZ:" + QFile::encodeName(folder).replace('/', '\\').replace("\t", "\\t") + "\n");
}

// The first word of each command's line in the overview.
QStringList overviewCommands(const QByteArray &overview)
{
    QStringList names;
    // mid(1) drops the usage line. A blank line splits into one empty word, so first() is valid
    // there and the test below skips it, along with the options and "help".
    for (const QByteArray &line : overview.split('\n').mid(1)) {
        const QByteArray name = line.trimmed().split(' ').first();
        if (!name.isEmpty() && !name.startsWith('-') && name != "help")
            names << QString::fromUtf8(name);
    }
    return names;
}

TEST(CliHelp, OneOverviewForHelpAndNoArguments)
{
    const CliRun overview = cli({QStringLiteral("--help")});
    EXPECT_EQ(overview.exitCode, 0);
    EXPECT_TRUE(overview.err.isEmpty());
    EXPECT_TRUE(overview.out.startsWith("Uso: verlindo-cli COMANDO")) << overview.out.toStdString();
    EXPECT_EQ(overview.out.count("Uso:"), 1);
    // The lists are compared in order, so a new command must be added here at the place where the
    // overview shows it.
    EXPECT_EQ(overviewCommands(overview.out),
              (QStringList{"search", "duplicates", "which-disc", "drives", "export", "import", "tags", "read-tags",
                           "forget-unreadable", "add", "list", "delete", "retitle", "stats", "check-update"}));
    for (const QStringList &same : {QStringList{"-h"}, QStringList{"help"}}) {
        const CliRun again = cli(same);
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_EQ(again.out, overview.out);
    }
    // With no arguments the same text is an error message: standard error, exit code 2 and nothing
    // on standard output.
    const CliRun none = cli({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_EQ(none.err, overview.out);
}

// "help COMMAND" begins with the usage that wrong arguments print on standard error.
TEST(CliHelp, EachCommandsHelpStartsWithItsUsage)
{
    for (const QString &command : overviewCommands(cli({QStringLiteral("--help")}).out)) {
        const CliRun help = cli({QStringLiteral("help"), command});
        EXPECT_EQ(help.exitCode, 0) << command.toStdString();
        // The usage ends at the first blank line. In "A\n\nB", end is 1, left(2) keeps "A\n" with
        // its line end, and the size 4 is greater than 3, so a description follows.
        const qsizetype end = help.out.indexOf("\n\n");
        ASSERT_GT(end, 0) << help.out.toStdString();
        const QByteArray usage = help.out.left(end + 1);
        const QByteArray form = "Uso: verlindo-cli " + command.toUtf8();
        // The name must be followed by a space or the line end, or a longer word starting with it
        // would pass.
        EXPECT_TRUE(usage.startsWith(form + ' ') || usage == form + '\n') << usage.toStdString();
        EXPECT_GT(help.out.size(), end + 2) << "no description for " << command.toStdString();

        // No command knows this flag, so each one must answer with its own usage.
        const CliRun wrong = cli({command, QStringLiteral("--nessuna")});
        EXPECT_EQ(wrong.exitCode, 2) << command.toStdString();
        EXPECT_TRUE(wrong.out.isEmpty());
        EXPECT_EQ(wrong.err, usage);
    }
}

TEST(CliHelp, VersionAndWhatIsNotACommand)
{
    const CliRun version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "verlindo-cli " + Version::program().text().toUtf8() + "\n");

    // These get the general usage rather than a command's: an unknown command, with or without
    // "help", and one word too many after "help search", "--version" or "--help".
    const QStringList wrong[] = {
        {"help", "nessuno"}, {"help", "search", "list"}, {"cerca"}, {"--version", "x"}, {"--help", "search"}};
    for (const QStringList &args : wrong) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains("Uso: verlindo-cli COMANDO")) << run.err.toStdString();
    }
}

} // namespace
