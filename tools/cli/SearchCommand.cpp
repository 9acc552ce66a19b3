// verlindo-cli search [--all] [--words] [--accents] [--tags] [--format F] [--drive L] ARCHIVE_DIR TEXT
//
// Loads the archive as the main window does (the auto-scan folder included)
// and writes each match as Kind TAB Title TAB Path, then the search summary;
// or the same rows as CSV, an M3U8 playlist or a page to print.

#include "catalogue/ArchiveLoad.h"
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
    const LoadedArchive loaded =
        query.tags ? loadWithTags(archive) : loadArchive(archive, mapping(), {}, LoadTags::Left);
    const Catalogue &catalogue = *loaded.catalogue;

    const std::vector<std::uint32_t> found =
        query.text.isEmpty() ? std::vector<std::uint32_t>() : searchSongs(catalogue, query);
    exporting::Listing listing;
    listing.heading = QStringLiteral("Ricerca: ") + query.text;
    listing.summary = query.text.isEmpty() ? QStringLiteral("Seleziona un criterio di ricerca valido.")
                                           : searchSummary(found.size(), catalogue.count(query.all));
    listing.hostPath = exporting::hostPathsOn(mapping(), drive);
    const exporting::CatalogueRows rows(catalogue);
    writeRows(format, listing, found.size(), [&](std::size_t i) { return rows.row(found[i]); });
    return 0;
}

} // namespace cli
