// verlindo-cli search [--all] ARCHIVE_DIR TEXT
//
// Loads the archive as the main window does (the auto-scan folder included)
// and prints each match as Kind TAB Title TAB Path, then the search summary.

#include "catalogue/ArchiveLoad.h"
#include "catalogue/SearchResultsModel.h"
#include "tools/cli/Commands.h"

namespace cli {

int searchCommand(Arguments args)
{
    const bool all = args.takeFlag(QStringLiteral("--all"));
    const QStringList rest = args.positional(2, 2);
    const QString text = rest[1];
    const LoadedArchive loaded = loadArchive(openArchive(rest[0]), mapping());
    const Catalogue &catalogue = *loaded.catalogue;

    const std::vector<std::uint32_t> found =
        text.isEmpty() ? std::vector<std::uint32_t>() : catalogue.search(text, all);
    for (const std::uint32_t song : found)
        printRecord(
            {kindWord(catalogue.kind(song)).toUtf8(), catalogue.title(song).toUtf8(), catalogue.pathBytes(song)});
    print(text.isEmpty() ? QStringLiteral("Seleziona un criterio di ricerca valido.")
                         : searchSummary(found.size(), catalogue.count(all)));
    return 0;
}

} // namespace cli
