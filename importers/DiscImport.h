#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include "song/SongTags.h"

#include <vector>

class Archive;
class PathMapping;

// The import of a data CD: the disc in a drive scanned once per recognised
// pattern, its paths cut to the disc's root, stored as a new CD collection.
namespace importers {

// The error report when no CD drive and no mounted disc image is listed.
QString noCdDriveMessage();

// The disc in drive `letter` (as the drive selector lists it): every file of
// the whole disc that matches a pattern, as full paths from "d:\", grouped by
// pattern in pattern order (a file matching two patterns listed twice). A
// drive without a readable disc gives nothing.
QStringList scanDisc(const PathMapping &mapping, QChar letter, const QStringList &patterns);

// Cuts the drive part (a letter, ":" and "\") off every path that begins
// with one; any other path stays as it is, so cutting twice changes nothing.
void cleanCd(QStringList &paths);

// Why the import cannot go ahead (no songs found by the last scan, or no
// title), or an empty text when it can.
QString cdImportProblem(qsizetype foundCount, const QString &title);

// Stores the paths of the last scan, already cut by cleanCd, as the next CD
// collection titled `title`, excluded from the statistics unless
// `inStatistics`; gives its number.
// `tags`, when read, holds one entry per path.
int importCd(Archive &archive, const QStringList &found, const QString &title, bool inStatistics,
             const std::vector<SongTags> *tags = nullptr);

} // namespace importers
