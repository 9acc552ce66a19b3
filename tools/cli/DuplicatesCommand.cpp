// verlindo-cli duplicates [--all] ARCHIVE_DIR
//
// The songs whose folder and file name occur more than once in the
// catalogue, group by group: "dup", the key as the group's first song spells
// it and the group's size, then "at" and the three fields of a search row for
// each song; last the count of groups and songs.

#include "catalogue/DuplicatesModel.h"
#include "catalogue/Export.h"
#include "tools/cli/Commands.h"

namespace cli {

int duplicatesCommand(Arguments args)
{
    const bool all = args.takeFlag(QStringLiteral("--all"));
    const QStringList rest = args.positional(1, 1);
    // The archive is read without making its catalogue: only the groups' songs are kept.
    const FoundDuplicates found = streamDuplicates(openArchive(rest[0]), mapping(), all);
    const DuplicateGroups &groups = found.groups;
    const exporting::CatalogueRows rows(found.rows);
    for (std::size_t group = 0; group < groups.groupCount(); ++group) {
        const std::uint32_t first = groups.starts[group];
        const std::uint32_t end = groups.starts[group + 1];
        const std::string_view key = duplicateKey(found.rows.pathBytes(first));
        printRecord({"dup", QByteArrayView(key.data(), qsizetype(key.size())), QByteArray::number(end - first)});
        for (std::uint32_t at = first; at < end; ++at) {
            const exporting::Row row = rows.row(at);
            printRecord({"at", QByteArrayView(row.kind.data(), qsizetype(row.kind.size())),
                         QByteArrayView(row.title.data(), qsizetype(row.title.size())),
                         QByteArrayView(row.path.data(), qsizetype(row.path.size()))});
        }
    }
    print(duplicatesSummary(groups));
    return 0;
}

} // namespace cli
