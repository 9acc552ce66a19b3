/*
 * Finds a folder's songs and stores them once as a playlist, or keeps the folder's settings in the
 * configuration. For the one-time import the caller passes the list from countFolder on to
 * importFolderOnce, full paths included; readAutoScan and writeAutoScan touch only the
 * configuration.
 */
#include "importers/FolderImport.h"

#include "importers/NewCollection.h"
#include "platform/FindFile.h"
#include "store/Archive.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

namespace importers {

QStringList countFolder(const PathMapping &mapping, const QString &folder, const QStringList &patterns, bool recurse)
{
    return findFilesByPatterns(mapping, folder, patterns, recurse);
}

QString folderImportProblem(const QString &title)
{
    // Only the title counts here: unlike cdImportProblem, an empty song list is no obstacle.
    return title.isEmpty() ? QStringLiteral("Devi specificare un titolo per questa cartella.") : QString();
}

int importFolderOnce(Archive &archive, const QStringList &found, const QString &title, bool inStatistics,
                     const std::vector<SongTags> *tags)
{
    return storeCollection(archive, CollectionKind::Playlist, listfile::format(found), title, !inStatistics, tags);
}

config::AutoFolder readAutoScan(const Archive &archive)
{
    return config::readAutoFolder(archive.readConfig());
}

void writeAutoScan(Archive &archive, const config::AutoFolder &folder)
{
    // The lambda holds `folder` by reference, so it must not outlive this call.
    editConfig(archive, [&folder](SnapshotIni &ini) { config::writeAutoFolder(ini, folder); });
}

} // namespace importers
