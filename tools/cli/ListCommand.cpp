// verlindo-cli list ARCHIVE_DIR
//
// Lists the archive as the collections window does, reading only what it
// shows: the settings, the auto-scan folder rescanned when it is on (as the
// main window's reload does before the window opens, "data\autfold.dat"
// rewritten when the scan found something new) and the line counts of the list files. Prints "row" and the five
// cells of every row, then the five totals, each as the name of its label
// and the label's text.

#include "catalogue/ArchiveLoad.h"
#include "tools/cli/Collections.h"
#include "tools/cli/Commands.h"

namespace cli {

int listCommand(Arguments args)
{
    Archive &archive = openArchive(args.positional(1, 1)[0]);
    // Without the auto-scan folder, the settings and the listing in one
    // read; with it, the folder is scanned between the two, holding nothing.
    ArchiveSettings settings;
    collections::CollectionListing listing;
    bool listed = false;
    readArchive(archive, [&] {
        readArchiveSettings(archive, settings);
        listed = !settings.autoFolder.scan;
        if (listed)
            collections::listCollections(archive, false, listing);
    });
    if (!listed) {
        refreshAutoFolder(archive, mapping(), settings);
        readArchive(archive, [&] {
            collections::listCollections(archive, collections::readAutoScan(archive), listing);
        });
    }
    for (const collections::CollectionRow &row : listing.rows)
        printFields(QStringList{QStringLiteral("row")} + row.cells());
    printFields({QStringLiteral("lcd"), QString::number(listing.cdSongs)});
    printFields({QStringLiteral("lpl"), QString::number(listing.playlistSongs)});
    printFields({QStringLiteral("lfl"), QString::number(listing.singleSongs)});
    printFields({QStringLiteral("laut"), listing.folderSongsText()});
    printFields({QStringLiteral("ltot"), QString::number(listing.total())});
    return 0;
}

} // namespace cli
