/*
 * Checks that runCommand turns an error thrown inside a command into one message in the error box
 * and that the rest of the command does not run. It also checks that the Italian translations
 * reach the standard buttons of Qt's message box.
 */
#include "platform/fake/FakeDialogs.h"
#include "store/FileError.h"
#include "ui/Commands.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(Commands, AFileErrorStopsTheCommandAndShowsInTheErrorBox)
{
    FakeDialogs dialogs;
    bool after = false;
    runCommand(dialogs, [&] {
        throwCannotOpen(QStringLiteral("/tmp/archivio/data/cdfile_1.dat"));
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Cannot open file /tmp/archivio/data/cdfile_1.dat")});
}

// The standard buttons speak Italian like the rest of the program.
TEST(Commands, TheStandardDialogsSpeakItalian)
{
    ASSERT_TRUE(installItalianTranslations(*qApp)) << "qt6-translations-l10n is missing";
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Reset impostazioni"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    // Button texts can carry an ampersand that marks the shortcut key, so it is taken out before
    // the words are compared.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sì"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("No"));
}

} // namespace
