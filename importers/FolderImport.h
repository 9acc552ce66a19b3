#pragma once

#include "song/SongTags.h"
#include "store/ArchiveConfig.h"

#include <QString>
#include <QStringList>

#include <vector>

class Archive;
class PathMapping;

// A folder on disk: imported once as a playlist collection, or stored as the
// auto-scan folder that every load scans again.
namespace importers {

// The recognised songs of `folder` (an archive path, as typed), once per
// pattern: full paths, grouped by pattern in pattern order. An empty text or
// a folder that does not exist gives nothing.
QStringList countFolder(const PathMapping &mapping, const QString &folder, const QStringList &patterns, bool recurse);

// Why the folder cannot be stored (no title), or an empty text when it can.
QString folderImportProblem(const QString &title);

// The one-time import: the paths of the last count as the next playlist
// collection, excluded from the statistics unless `inStatistics`; gives its
// number. The auto-scan settings stay as they are.
// `tags`, when read, holds one entry per path.
int importFolderOnce(Archive &archive, const QStringList &found, const QString &title, bool inStatistics,
                     const std::vector<SongTags> *tags = nullptr);

// The auto-scan settings as stored, and storing them (the four keys in one
// snapshot of config.ini).
config::AutoFolder readAutoScan(const Archive &archive);
void writeAutoScan(Archive &archive, const config::AutoFolder &folder);

} // namespace importers
