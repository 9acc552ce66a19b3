// verlindo-cli list ARCHIVE_DIR
//
// Lists the archive as the collections window does, reading only what it
// shows: the settings, the auto-scan folder rescanned when it is on (as the
// main window's reload does before the window opens, "data\autfold.dat"
// rewritten) and the line counts of the list files. Prints "row" and the five
// cells of every row, then the five totals, each as the name of its label
// and the label's text.

#include "catalogue/ArchiveLoad.h"
#include "tools/cli/Collections.h"
#include "tools/cli/Commands.h"

namespace cli {

int listCommand(Arguments args)
{
    Archive &archive = openArchive(args.positional(1, 1)[0]);
    collections::CollectionListing listing;
    {
        ArchiveLock reading(archive, IHostLock::Mode::Shared);
        ArchiveSettings settings;
        readSettingsToLoad(reading, archive, settings);
        if (settings.autoFolder.scan)
            scanAutoFolder(archive, mapping(), settings.autoFolder, settings.patterns);
        collections::listCollections(archive, settings.autoFolder.scan, listing);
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
