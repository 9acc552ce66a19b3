#include "importers/FolderImport.h"

#include "importers/NewCollection.h"
#include "platform/FindFile.h"
#include "store/ArchivePaths.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

namespace importers {

QStringList countFolder(const PathMapping &mapping, const QString &folder, const QStringList &patterns,
                        bool recurse)
{
    return findFilesByPatterns(mapping, folder, patterns, recurse);
}

QString folderImportProblem(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("Devi specificare un titolo per questa cartella.") : QString();
}

void importFolderOnce(const ArchivePaths &paths, const QStringList &found, const QString &title,
                      bool inStatistics, int number)
{
    storeCollection(paths, CollectionKind::Playlist, number, listfile::format(found), title, !inStatistics);
}

config::AutoFolder readAutoScan(const ArchivePaths &paths)
{
    return config::readAutoFolder(SnapshotIni(paths.configFile()));
}

void writeAutoScan(const ArchivePaths &paths, const config::AutoFolder &folder)
{
    SnapshotIni ini(paths.configFile());
    config::writeAutoFolder(ini, folder);
    ini.commit();
}

} // namespace importers
