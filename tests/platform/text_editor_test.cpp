/*
 * Checks how a desktop entry is turned into the command that opens a file in a text editor. The
 * first test gives Exec values straight to execArguments and compares the argument lists; the
 * second writes whole entries to a temporary folder and has desktopEntryCommand read them. In
 * both, a value or entry that cannot be used must give no result, not a partial command.
 */
#include "platform/TextEditor.h"
#include "tests/support/TempArchive.h"

#include <gtest/gtest.h>

namespace {

using texteditor::desktopEntryCommand;
using texteditor::execArguments;

// The tests never create this file; the path is only compared as text.
const QString kFile = QStringLiteral("/home/u/Verlindo/data/plfile_3.dat");

// The file is always one argument of its own, whatever it holds.
TEST(TextEditor, ExecValuesBecomeArgumentLists)
{
    struct Case {
        QString exec;
        QStringList arguments;
    };
    // Blanks, quotes, shell syntax and a field code in the file name must all come through
    // untouched. Putting the name in before the Exec value is split would break it into several
    // arguments.
    const QString odd = QStringLiteral("/tmp/a b/\"x\" $(rm -rf ~) %f.dat");
    // Without a field code for the file, it is added at the end. The codes %i, %c and %k vanish,
    // %% becomes a percent sign, a code inside an argument is replaced in place, and a second %f
    // adds nothing.
    const Case cases[] = {
        {QStringLiteral("gedit %U"), {QStringLiteral("gedit"), kFile}},
        {QStringLiteral("kate -b %U"), {QStringLiteral("kate"), QStringLiteral("-b"), kFile}},
        {QStringLiteral("mousepad"), {QStringLiteral("mousepad"), kFile}},
        {QStringLiteral("\"/opt/My Editor/bin/edit\" --new-window %f"),
         {QStringLiteral("/opt/My Editor/bin/edit"), QStringLiteral("--new-window"), kFile}},
        {QStringLiteral("editor --icon %i --caption %c %k %F"),
         {QStringLiteral("editor"), QStringLiteral("--icon"), QStringLiteral("--caption"), kFile}},
        {QStringLiteral("editor --file=%f --rate=100%%"),
         {QStringLiteral("editor"), QStringLiteral("--file=") + kFile, QStringLiteral("--rate=100%")}},
        {QStringLiteral("sh -c \"echo \\\"quoted\\\" \\$HOME\""),
         {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo \"quoted\" $HOME"), kFile}},
        {QStringLiteral("editor %f %f"), {QStringLiteral("editor"), kFile}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(execArguments(c.exec, kFile), c.arguments) << c.exec.toStdString();
    EXPECT_EQ(execArguments(QStringLiteral("gedit %U"), odd), QStringList({QStringLiteral("gedit"), odd}));
    EXPECT_FALSE(execArguments(QString(), kFile));
    EXPECT_FALSE(execArguments(QStringLiteral("\"unclosed %f"), kFile));
    EXPECT_FALSE(execArguments(QStringLiteral("%f"), kFile)); // the file itself is never the program
}

TEST(TextEditor, DesktopEntriesOfApplicationsThatRunWithoutATerminal)
{
    TempArchive dir;
    struct Case {
        QByteArray entry;
        std::optional<QStringList> command; // program first
    };
    // Only Exec of the main group counts, not that of an action. In the second entry \s stands for
    // a blank, which stays inside the quoted program path. The last four give no command: a
    // terminal program, a hidden entry, a link, and an application without Exec.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nName=Editor\nExec=gedit %U\n[Desktop Action new-window]\nExec=gedit "
         "--new-window\n",
         QStringList{QStringLiteral("gedit"), kFile}},
        {"[Desktop Entry]\nExec=\"/usr/bin/my\\sedit\" %f\nType=Application\n",
         QStringList{QStringLiteral("/usr/bin/my edit"), kFile}},
        {"[Desktop Entry]\nType=Application\nTerminal=true\nExec=vim %F\n", std::nullopt},
        {"[Desktop Entry]\nType=Application\nHidden=true\nExec=gedit %U\n", std::nullopt},
        {"[Desktop Entry]\nType=Link\nURL=https://example.org\n", std::nullopt},
        {"[Desktop Entry]\nType=Application\n", std::nullopt},
    };
    for (const Case &c : cases) {
        dir.writeFile(QStringLiteral("editor.desktop"), c.entry);
        const std::optional<ProgramCommand> command =
            desktopEntryCommand(dir.path(QStringLiteral("editor.desktop")), kFile);
        // Stops the test on a mismatch, so that c.command surely holds a value where it is
        // dereferenced below.
        ASSERT_EQ(command.has_value(), c.command.has_value()) << c.entry.constData();
        if (command) {
            EXPECT_EQ(QStringList{command->program} + command->arguments, *c.command) << c.entry.constData();
        }
    }
    EXPECT_FALSE(desktopEntryCommand(dir.path(QStringLiteral("missing.desktop")), kFile));
}

} // namespace
