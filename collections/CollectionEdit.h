#pragma once

#include <QString>

class ArchivePaths;
class IDialogs;
class IHostFiles;

namespace collections {

// The cells of the row last selected (or unselected) in the collections
// list. The delete and the retitle act on it, not on the table's selection,
// so it may name a collection deleted or renumbered since.
struct RememberedRow {
    QString number; // "N.": "3", or "#" for the auto-scan folder; empty: no row
    QString kind;   // "Posizione": "Playlist", "CD" or "[cartella]"
    QString title;  // "Titolo"
    QString mark;   // "Statistiche": "Si", "No" or "#"
};

enum class DeleteOutcome {
    NoCollection,  // the row names no collection of the archive: nothing asked
    Declined,      // the confirmation was not answered Yes
    Deleted,       // a playlist or a CD; the ones above it moved down
    FolderDeleted, // the auto-scan folder: the caller turns its AutoScan off
};

// "Elimina ...": asks the confirmation of the row's kind and, on Yes, deletes
// the collection from config.ini and the data folder, then shows the plain
// message of the kind. A playlist or CD N takes its title key, its list file
// and its exclusion key with it, and every one numbered above it moves down
// one number with its title key, its list file and its exclusion key. The
// renames go through `files`; file N is first moved aside and deleted only
// once everything else is done. A rename that fails, or config.ini that
// cannot be written, undoes the renames already made and raises FileError
// naming the file: the archive is then exactly as before. `autoScan` is the
// main window's AutoScan: only while it is on does the folder row name the
// auto-scan folder.
DeleteOutcome deleteCollection(const ArchivePaths &paths, IHostFiles &files, IDialogs &dialogs,
                               const RememberedRow &row, bool autoScan);

enum class RetitleOutcome {
    NoCollection, // the row names no collection: nothing asked
    Unchanged,    // the title prompt gave an empty title
    Retitled,
};

// "Modifca ...": asks the new title (the default being the title the
// collection bears now) and, for a playlist or a CD, whether it counts in the
// statistics; writes both to config.ini and shows "Titolo modificato.".
RetitleOutcome retitleCollection(const ArchivePaths &paths, IDialogs &dialogs, const RememberedRow &row,
                                 bool autoScan);

} // namespace collections
