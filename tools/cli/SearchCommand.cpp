// verlindo-cli search [--all] [--words] [--accents] [--tags] [--format F] [--drive L] ARCHIVE_DIR TEXT
//
// Searches the archive's songs as the main window loads them (the auto-scan
// folder included) and writes each match as Kind TAB Title TAB Path, then the
// search summary; or the same rows as CSV, an M3U8 playlist or a page to print.

#include "catalogue/ArchiveStream.h"
#include "catalogue/SearchQuery.h"
#include "catalogue/SearchResultsModel.h"
#include "tools/cli/Commands.h"
#include "tools/cli/Options.h"

namespace cli {

int searchCommand(Arguments args)
{
    SearchQuery query;
    query.all = args.takeFlag(QStringLiteral("--all"));
    query.words = args.takeFlag(QStringLiteral("--words"));
    query.accents = args.takeFlag(QStringLiteral("--accents"));
    query.tags = args.takeFlag(QStringLiteral("--tags"));
    const exporting::Format format = takeFormat(args);
    const QChar drive = takeDrive(args);
    const QStringList rest = args.positional(2, 2);
    query.text = rest[1];
    Archive &archive = openArchive(rest[0]);

    exporting::Listing listing;
    listing.heading = QStringLiteral("Ricerca: ") + query.text;
    listing.hostPath = exporting::hostPathsOn(mapping(), drive);
    // The songs are read and searched part by part, in catalogue order,
    // and each part's matches written as soon as it is searched.
    StreamOptions stream;
    stream.tags = query.tags ? LoadTags::Loaded : LoadTags::Left;
    if (query.tags)
        stream.scanned = [&archive] { updateFolderTags(archive); };
    stream.folderScanned = [](const FolderScan &scan) { warnIfFolderAway(scan); };
    const ListFileFilter filter(query);
    if (!query.text.isEmpty()) {
        stream.select = [&query](const Catalogue &part) { return searchSongs(part, query); };
        stream.mayHold = [&filter](std::string_view listBytes) { return filter.mayHold(listBytes); };
    }
    // On a network share a writer of another machine may go through the
    // search: what it found is held back until the search is known whole,
    // and the search made again when it is not.
    const bool readAgainWhenChanged = archive.mayBeShared();
    for (int attempt = 1;; ++attempt) {
        if (readAgainWhenChanged)
            holdOutput();
        exporting::Writer writer = rowWriter(format, listing);
        std::size_t found = 0;
        std::size_t songs = 0;
        try {
            streamArchive(archive, mapping(), stream, [&](const StreamedPart &part) {
                const exporting::CatalogueRows rows(part.songs);
                for (const std::uint32_t song : part.selected)
                    writer.add(rows.row(song));
                found += part.selected.size();
                songs += part.count(query.all);
            });
        } catch (const ArchiveChangedMeanwhile &) {
            if (!readAgainWhenChanged || attempt == 5)
                throw;
            dropHeldOutput();
            continue;
        }
        writer.setSummary(query.text.isEmpty() ? QStringLiteral("Seleziona un criterio di ricerca valido.")
                                               : searchSummary(found, songs));
        finishRows(writer);
        releaseOutput();
        break;
    }
    return 0;
}

} // namespace cli
