#pragma once

// What the collection commands (list, delete, retitle) share.

#include "collections/CollectionEdit.h"
#include "collections/CollectionList.h"

class ArchivePaths;

namespace cli {

// The archive as the collections window finds it when it opens: loaded as
// the main window's reload loads it (the auto-scan folder rescanned when it
// is on), then listed. Throws FileError for a list file that cannot be read.
struct OpenedCollections {
    bool autoScan = false; // the main window's AutoScan after the reload
    collections::CollectionListing listing;
};
OpenedCollections openCollections(const ArchivePaths &paths);

// The row that KIND and NUMBER name, as if it had been selected in the
// collections window. Throws UsageError for a KIND other than "Playlist",
// "CD" or "[cartella]".
collections::RememberedRow rememberedRow(const QString &kind, const QString &number);

// The message for a row that names no collection of the archive.
QString noCollection(const collections::RememberedRow &row);

} // namespace cli
