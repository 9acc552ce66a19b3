#include "importers/NewCollection.h"

#include "store/ArchiveConfig.h"
#include "store/ArchivePaths.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

namespace importers {

ImportRefused::ImportRefused(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

int nextCollectionNumber(const ArchivePaths &paths, CollectionKind kind)
{
    return int(config::readTitles(SnapshotIni(paths.configFile()), kind).size()) + 1;
}

void storeCollection(const ArchivePaths &paths, CollectionKind kind, int number, QByteArrayView listBytes,
                     const QString &title, bool excluded)
{
    SnapshotIni ini(paths.configFile());
    writeFileAtomically(paths.collectionFile(kind, number), {listBytes});
    config::writeTitle(ini, kind, number, title);
    if (excluded)
        config::writeExclusion(ini, kind, number, title);
    ini.commit();
}

} // namespace importers
