/*
 * Runs `QtDialogs::openFile` with a real `QFileDialog` and checks how the filters it is given
 * appear there. For each row of the table, a callback handed to `whenShown` copies the state of
 * the dialog's widgets into local variables while the dialog is up. The expectations read those
 * copies once `openFile` has returned, so the callback has to be registered before the call.
 */
#include "platform/PathMapping.h"
#include "platform/QtDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "tests/ui/DialogSupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>

#include <gtest/gtest.h>

namespace {

// The real open dialog lists each filter by its caption exactly as written,
// selects the first, and lists only the files its patterns match.
TEST(OpenFileDialog, ShowsEachCaptionAsWrittenAndFiltersByItsPatterns)
{
    FakeDriveTable drives;
    const PathMapping mapping(drives);
    QtDialogs dialogs(mapping, nullptr);
    struct Case {
        QList<FileFilter> filters;
        const char *shown;    // the list's entries, "|" between them
        const char *matching; // the first filter's patterns
    };
    // The last two rows are the special ones: `*.mp3;*.ogg` must reach the file model as two name
    // filters, and a filter without a caption is listed by its patterns in parentheses, `(*.mp3)`.
    const Case cases[] = {
        {{{QStringLiteral("File *.mp3"), QStringLiteral("*.mp3")},
          {QStringLiteral("File *.wma"), QStringLiteral("*.wma")}},
         "File *.mp3|File *.wma",
         "*.mp3"},
        {{{QStringLiteral("Playlist Winamp 2.xx (*.m3u)"), QStringLiteral("*.m3u")},
          {QStringLiteral("Playlist Winamp 3.xx (*.b4s)"), QStringLiteral("*.b4s")}},
         "Playlist Winamp 2.xx (*.m3u)|Playlist Winamp 3.xx (*.b4s)",
         "*.m3u"},
        {{{QStringLiteral("Musica"), QStringLiteral("*.mp3;*.ogg")}}, "Musica", "*.mp3|*.ogg"},
        {{{QString(), QStringLiteral("*.mp3")}}, "(*.mp3)", "*.mp3"},
    };
    for (const Case &c : cases) {
        QStringList shown;
        // Starts at -1, so a callback that never ran cannot pass for the first filter being
        // selected.
        int selected = -1;
        QStringList matching;
        whenShown<QFileDialog>([&](QFileDialog &dialog) {
            const auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            const auto *files = dialog.findChild<QFileSystemModel *>();
            // A failed ASSERT leaves only the lambda; the loop goes on, and the checks below then
            // fail on the unfilled variables.
            ASSERT_TRUE(types && files) << "not the dialog made of widgets";
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
            selected = types->currentIndex();
            matching = files->nameFilters();
        });
        EXPECT_FALSE(dialogs.openFile(c.filters, QString())) << c.shown;
        EXPECT_EQ(shown.join(u'|').toStdString(), c.shown);
        EXPECT_EQ(selected, 0) << c.shown;
        EXPECT_EQ(matching.join(u'|').toStdString(), c.matching) << c.shown;
    }
}

} // namespace
