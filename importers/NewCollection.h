#pragma once

#include "store/CollectionKind.h"

#include <QByteArrayView>
#include <QString>

#include <stdexcept>

class ArchivePaths;

namespace importers {

// An import that the user's input does not allow (no songs, no title, a
// playlist of the wrong format): its message goes to the error box, and
// nothing has been written.
class ImportRefused : public std::runtime_error {
public:
    explicit ImportRefused(const QString &message);
    const QString &message() const { return message_; }

private:
    QString message_;
};

// The number a new CD or playlist collection takes: the count of its kind's
// title keys in config.ini, plus one.
int nextCollectionNumber(const ArchivePaths &paths, CollectionKind kind);

// Stores collection `number` of `kind`: its list file first (replacing any
// file of that number), then, in one snapshot of config.ini, its title key and,
// when `excluded`, the same key among the exclusions. A list file that cannot
// be written raises FileError before config.ini is touched, so no title ever
// names a missing list.
void storeCollection(const ArchivePaths &paths, CollectionKind kind, int number, QByteArrayView listBytes,
                     const QString &title, bool excluded);

} // namespace importers
