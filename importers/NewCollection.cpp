#include "importers/NewCollection.h"

#include "store/Archive.h"
#include "store/ArchiveConfig.h"
#include "store/IniFile.h"

namespace importers {

ImportRefused::ImportRefused(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

int storeCollection(Archive &archive, CollectionKind kind, QByteArrayView listBytes, const QString &title,
                    bool excluded)
{
    ArchiveChange change(archive);
    SnapshotIni ini = change.config();
    const int number = int(config::readTitles(ini, kind).size()) + 1;
    config::writeTitle(ini, kind, number, title);
    if (excluded)
        config::writeExclusion(ini, kind, number, title);
    else
        config::deleteExclusion(ini, kind, number);
    if (config::titleExists(ini, kind, number + 1))
        config::deleteTitle(ini, kind, number + 1);
    change.put(change.paths().collectionFile(kind, number), {listBytes});
    change.putConfig(ini);
    change.commit();
    return number;
}

} // namespace importers
