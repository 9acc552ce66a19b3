// verlindo-cli list ARCHIVE_DIR
//
// Loads the archive as the main window's reload does (the auto-scan folder
// rescanned when it is on), then lists it as the collections window does:
// "row" and the five cells of every row, then the five totals, each as the
// name of its label and the label's text.

#include "tools/cli/Collections.h"
#include "tools/cli/Commands.h"

namespace cli {

int listCommand(Arguments args)
{
    const ArchivePaths paths = openArchive(args.positional(1, 1)[0]);
    const collections::CollectionListing listing = openCollections(paths).listing;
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
