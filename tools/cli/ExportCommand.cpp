// verlindo-cli export [--format F] [--drive L] ARCHIVE_DIR CD|Playlist NUMBER
// verlindo-cli export [--format F] [--drive L] ARCHIVE_DIR single|auto
//
// One collection's songs, in its list file's order, as the results list
// would show them: text with tabs and a count, CSV, an M3U8 playlist or a
// page to print.

#include "catalogue/ArchiveLoad.h"
#include "tools/cli/Collections.h"
#include "tools/cli/Commands.h"
#include "tools/cli/Options.h"

namespace cli {

int exportCommand(Arguments args)
{
    const exporting::Format format = takeFormat(args);
    const QChar drive = takeDrive(args);
    const QStringList rest = args.positional(2, 3);
    const ChosenCollection chosen = chosenCollection(rest);
    Archive &archive = openArchive(rest[0]);

    ArchiveSettings settings;
    Catalogue songs;
    bool found = false;
    readArchive(archive, [&] {
        songs.clear();
        readArchiveSettings(archive, settings);
        found = loadCollectionAlone(archive, settings, chosen.kind, chosen.number, songs);
    });
    if (!found)
        throw CommandFailed(QStringLiteral("Nell'archivio non c'è questa collezione."));
    exporting::Listing listing;
    listing.heading =
        exporting::collectionHeading(chosen.kind, chosen.number, collectionTitle(settings, chosen.kind, chosen.number));
    const std::vector<std::uint32_t> songLines = exporting::songsOf(songs);
    listing.summary = exporting::songCount(songLines.size());
    listing.hostPath = exporting::hostPathsOn(mapping(), drive);
    const exporting::CatalogueRows rows(songs);
    writeRows(format, listing, songLines.size(), [&](std::size_t i) { return rows.row(songLines[i]); });
    return 0;
}

} // namespace cli
