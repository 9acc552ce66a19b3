// verlindo-cli delete ARCHIVE_DIR Playlist|CD NUMBER
// verlindo-cli delete ARCHIVE_DIR [cartella] #
//
// Deletes as "Elimina ..." answered Yes does, and prints its message. It
// reads only the settings and what the delete moves.

#include "tools/cli/Answers.h"
#include "tools/cli/Collections.h"
#include "tools/cli/Commands.h"

namespace cli {

int deleteCommand(Arguments args)
{
    const QStringList rest = args.positional(3, 3);
    const collections::RememberedRow row = rememberedRow(rest[1], rest[2]);
    Archive &archive = openArchive(rest[0]);
    Answers yes(true, QString());
    if (collections::deleteCollection(archive, yes, row, autoScanFor(archive, row))
        == collections::DeleteOutcome::NoCollection)
        throw CommandFailed(noCollection(row));
    return 0;
}

} // namespace cli
