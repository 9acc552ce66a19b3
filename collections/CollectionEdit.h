#pragma once

#include "platform/HostFiles.h"

#include <QString>

#include <optional>

class Archive;
class IDialogs;

namespace collections {

// The cells of the row last selected (or unselected) in the collections
// list. The delete and the retitle act on it, not on the table's selection,
// so it may name a collection deleted or renumbered since.
struct RememberedRow {
    QString number; // "N.": "3", or "#" for the auto-scan folder; empty: no row
    QString kind;   // "Posizione": "Playlist", "CD" or "[cartella]"
    QString title;  // "Titolo"
    QString mark;   // "Statistiche": "Si", "No" or "#"
    // What the window shows now under the row's number, when it shows it:
    // the collection must still bear that title and have that list file, or
    // another program has changed the archive since the window read it.
    struct Shown {
        QString title;
        std::optional<FileIdentity> list;
    };
    std::optional<Shown> shown;
};

enum class DeleteOutcome {
    NoCollection,  // the row names no collection of the archive: nothing asked
    Changed,       // another program changed the collection since it was shown: nothing written, said so
    Declined,      // the confirmation was not answered Yes
    Deleted,       // a playlist or a CD; the ones above it moved down
    FolderDeleted, // the auto-scan folder: the caller turns its AutoScan off
};

// "Elimina ...": asks the confirmation of the row's kind and, on Yes, deletes
// the collection from config.ini and the data folder, then shows the plain
// message of the kind. A playlist or CD N takes its title key, its list file
// and its exclusion key with it, and every one numbered above it moves down
// one number with its title key, its list file and its exclusion key. It is
// one change of the archive, made under its lock from the reading of the
// titles to the commit (the row is looked up again then): all of it, or,
// when a file cannot be moved or written, none (FileError naming the file),
// even when the process is killed half-way. `autoScan` is the main window's
// AutoScan: only while it is on does the folder row name the auto-scan folder.
DeleteOutcome deleteCollection(Archive &archive, IDialogs &dialogs, const RememberedRow &row, bool autoScan);

enum class RetitleOutcome {
    NoCollection, // the row names no collection: nothing asked
    Changed,      // another program changed the collection since it was shown: nothing written, said so
    Unchanged,    // the title prompt gave an empty title
    Retitled,
};

// "Modifca ...": asks the new title (the default being the title the
// collection bears now) and, for a playlist or a CD, whether it counts in the
// statistics; writes both to config.ini under the archive's lock (the row
// looked up again then, and a row a window showed found the same) and shows
// "Titolo modificato.".
RetitleOutcome retitleCollection(Archive &archive, IDialogs &dialogs, const RememberedRow &row, bool autoScan);

// What an error box says when a window's row names a collection another
// program has changed since the window read it.
QString changedElsewhereMessage();

} // namespace collections
