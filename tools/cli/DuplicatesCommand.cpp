// verlindo-cli duplicates [--all] ARCHIVE_DIR
//
// The songs whose folder and file name occur more than once in the
// catalogue, group by group: "dup", the key as the group's first song spells
// it and the group's size, then "at" and the three fields of a search row for
// each song; last the count of groups and songs.

#include "catalogue/ArchiveLoad.h"
#include "catalogue/DuplicatesModel.h"
#include "catalogue/Export.h"
#include "tools/cli/Commands.h"

namespace cli {

int duplicatesCommand(Arguments args)
{
    const bool all = args.takeFlag(QStringLiteral("--all"));
    const QStringList rest = args.positional(1, 1);
    const LoadedArchive loaded = loadArchive(openArchive(rest[0]), mapping(), {}, LoadTags::Left);
    const Catalogue &catalogue = *loaded.catalogue;

    const DuplicateGroups groups = findDuplicates(catalogue, all);
    const exporting::CatalogueRows rows(catalogue);
    for (std::size_t group = 0; group < groups.groupCount(); ++group) {
        const std::uint32_t first = groups.starts[group];
        const std::uint32_t end = groups.starts[group + 1];
        const std::string_view key = duplicateKey(catalogue.pathBytes(groups.songs[first]));
        printRecord({"dup", QByteArrayView(key.data(), qsizetype(key.size())), QByteArray::number(end - first)});
        for (std::uint32_t at = first; at < end; ++at) {
            const exporting::Row row = rows.row(groups.songs[at]);
            printRecord({"at", QByteArrayView(row.kind.data(), qsizetype(row.kind.size())),
                         QByteArrayView(row.title.data(), qsizetype(row.title.size())),
                         QByteArrayView(row.path.data(), qsizetype(row.path.size()))});
        }
    }
    print(duplicatesSummary(groups));
    return 0;
}

} // namespace cli
