// verlindo-cli which-disc ARCHIVE_DIR DRIVE
//
// Scans the disc in DRIVE as the CD import does and compares it with every
// CD collection: one line per collection sharing a song with it, best first
// (cd, number, title, songs on both, only on the disc, only in the
// collection), then what the disc is.

#include "catalogue/ArchiveLoad.h"
#include "importers/DiscCompare.h"
#include "importers/DiscImport.h"
#include "tools/cli/Commands.h"
#include "tools/cli/Options.h"

namespace cli {

int whichDiscCommand(Arguments args)
{
    const QStringList rest = args.positional(2, 2);
    const Archive &archive = openArchive(rest[0]);
    const QChar letter = cdDriveLetter(rest[1]);
    QStringList found = importers::scanDisc(mapping(), letter, readPatterns(archive));
    importers::cleanCd(found);
    const importers::DiscComparison comparison = importers::compareDisc(archive, found);
    for (const importers::DiscMatch &match : comparison.matches)
        printFields({QStringLiteral("cd"), QString::number(match.number), match.title, QString::number(match.both),
                     QString::number(match.onlyDisc), QString::number(match.onlyCollection)});
    print(comparison.verdict());
    return 0;
}

} // namespace cli
