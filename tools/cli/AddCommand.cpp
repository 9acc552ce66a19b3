// verlindo-cli add ARCHIVE_DIR SONG TITLE
//
// Adds one single song with its title, as "Aggiungi singole canzoni" does,
// with the patterns config.ini holds now, and prints "filelist" TAB the new
// song's line number. The song's tags are read from its file, when it is
// there. A refused song: the error box's text on standard
// error, exit status 1, nothing written.

#include "catalogue/ArchiveLoad.h"
#include "importers/SingleSongs.h"
#include "importers/SongTagsRead.h"
#include "tools/cli/Commands.h"

namespace cli {

namespace {

// The dialog's song and title boxes take no longer text: it can never send one.
void refuseIfTooLong(const QString &text, const char *what)
{
    if (text.size() > singlesongs::kMaxTextLength)
        throw CommandFailed(QStringLiteral("%1 ha %2 caratteri: la finestra \"Aggiungi singole canzoni\" ne accetta al "
                                           "massimo %3. Nulla è stato aggiunto.")
                                .arg(QString::fromUtf8(what))
                                .arg(text.size())
                                .arg(singlesongs::kMaxTextLength));
}

} // namespace

int addCommand(Arguments args)
{
    const QStringList rest = args.positional(3, 3);
    Archive &archive = openArchive(rest[0]);
    refuseIfTooLong(rest[1], "La canzone");
    refuseIfTooLong(rest[2], "Il titolo");
    const TagReading reading = importers::songTagsAt(tagReader(), mapping(), rest[1]);
    const singlesongs::Addition added =
        singlesongs::addSong(archive, readPatterns(archive), rest[1], rest[2], reading.tags);
    if (added.refusal)
        throw CommandFailed(singlesongs::refusalMessage(*added.refusal));
    warn(importers::tagReadingNote(reading));
    printFields({QStringLiteral("filelist"), QString::number(added.line)});
    return 0;
}

} // namespace cli
