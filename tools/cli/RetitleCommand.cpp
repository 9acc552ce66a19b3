// verlindo-cli retitle ARCHIVE_DIR Playlist|CD NUMBER TITLE --include|--exclude
// verlindo-cli retitle ARCHIVE_DIR [cartella] # TITLE
//
// As "Modifca ..." with TITLE typed in the title prompt and the statistics
// question answered Yes (--include) or No (--exclude); one of the two is
// required for a playlist or a CD and refused for the auto-scan folder,
// which always counts. It reads only the settings.

#include "store/CollectionKind.h"
#include "tools/cli/Answers.h"
#include "tools/cli/Collections.h"
#include "tools/cli/Commands.h"

namespace cli {

int retitleCommand(Arguments args)
{
    const bool include = args.takeFlag(QStringLiteral("--include"));
    const bool exclude = args.takeFlag(QStringLiteral("--exclude"));
    const QStringList rest = args.positional(4, 4);
    const collections::RememberedRow row = rememberedRow(rest[1], rest[2]);
    const bool folder = row.kind == kindWord(CollectionKind::Folder);
    if (folder ? (include || exclude) : (include == exclude))
        throw UsageError();
    const QString &title = rest[3];
    if (title.isEmpty())
        throw CommandFailed(QStringLiteral("Il titolo non può essere vuoto: nulla è cambiato."));
    Archive &archive = openArchive(rest[0]);
    Answers answers(include, title);
    if (collections::retitleCollection(archive, answers, row, autoScanFor(archive, row))
        == collections::RetitleOutcome::NoCollection)
        throw CommandFailed(noCollection(row));
    return 0;
}

} // namespace cli
