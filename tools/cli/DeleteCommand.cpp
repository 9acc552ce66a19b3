// verlindo-cli delete ARCHIVE_DIR KIND NUMBER
//
// KIND is "Playlist", "CD" or "[cartella]" (NUMBER "#" for the folder). Opens
// the archive as the collections window finds it (reloaded, then listed),
// deletes as "Elimina ..." answered Yes does, and prints its message.

#include "platform/HostFiles.h"
#include "tools/cli/Answers.h"
#include "tools/cli/Collections.h"
#include "tools/cli/Commands.h"

namespace cli {

int deleteCommand(Arguments args)
{
    const QStringList rest = args.positional(3, 3);
    const collections::RememberedRow row = rememberedRow(rest[1], rest[2]);
    const ArchivePaths paths = openArchive(rest[0]);
    const OpenedCollections opened = openCollections(paths);
    SystemHostFiles files;
    Answers yes(true, QString());
    if (collections::deleteCollection(paths, files, yes, row, opened.autoScan)
        == collections::DeleteOutcome::NoCollection)
        throw CommandFailed(noCollection(row));
    return 0;
}

} // namespace cli
