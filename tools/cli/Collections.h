#pragma once

// What the collection commands (list, delete, retitle) share.

#include "collections/CollectionEdit.h"
#include "collections/CollectionList.h"

class Archive;

namespace cli {

// The main window's AutoScan for `row`: whether the auto-scan folder is on,
// read from config.ini for the folder row (which names the folder only
// then); for a playlist or a CD it plays no part and nothing is read.
bool autoScanFor(const Archive &archive, const collections::RememberedRow &row);

// The row that KIND and NUMBER name, as if it had been selected in the
// collections window. Throws UsageError for a KIND other than "Playlist",
// "CD" or "[cartella]", and for a NUMBER other than decimal digits ("3";
// no sign, blank or leading zero) or, for "[cartella]", "#".
collections::RememberedRow rememberedRow(const QString &kind, const QString &number);

// A whole collection as the export and tag commands name it, after
// ARCHIVE_DIR: "CD N", "Playlist N", "single" or "auto". `rest` holds
// ARCHIVE_DIR first. Throws UsageError for anything else.
struct ChosenCollection {
    CollectionKind kind;
    int number = 0;
};
ChosenCollection chosenCollection(const QStringList &rest);

// The message for a row that names no collection of the archive.
QString noCollection(const collections::RememberedRow &row);

} // namespace cli
