/*
 * Helpers that the windows share: a command runner that turns file errors into a message box, a
 * link from a table's selection to a handler by row, and loaders for Qt's Italian texts and the
 * design font.
 */
#include "ui/Commands.h"

#include "platform/Dialogs.h"
#include "store/FileError.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTableView>
#include <QTranslator>

void runCommand(IDialogs &dialogs, const std::function<void()> &command)
{
    try {
        command();
    } catch (const FileError &error) {
        dialogs.showError(error.message());
    }
}

void connectRowSelection(QTableView *table, QObject *context, IDialogs &dialogs, std::function<void(int)> handler)
{
    // The table needs its model before this call: setModel gives the view a new selection model,
    // and a connection made earlier stays on the old one.
    QObject::connect(
        table->selectionModel(), &QItemSelectionModel::selectionChanged, context,
        [&dialogs, handler = std::move(handler)](const QItemSelection &selected, const QItemSelection &deselected) {
        for (const QItemSelection *change : {&deselected, &selected}) {
            for (const QModelIndex &index : change->indexes()) {
                // A selected row reports one index per column; taking column 0 alone gives one
                // call per row.
                if (index.column() == 0)
                    runCommand(dialogs, [&handler, row = index.row()] { handler(row); });
            }
        }
        });
}

bool installItalianTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    // With these parts the search starts at qtbase_it_IT and falls back to shorter names such as
    // qtbase_it.
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void loadDesignFont()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
}
