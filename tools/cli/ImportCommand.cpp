// verlindo-cli import playlist ARCHIVE_DIR FILE [TITLE] [--no-tags]
// verlindo-cli import cd ARCHIVE_DIR DRIVE TITLE [--exclude] [--no-tags]
// verlindo-cli import folder ARCHIVE_DIR DIR TITLE [--recurse] [--exclude] [--auto] [--no-tags]
// verlindo-cli import catalog ARCHIVE_DIR FORMAT FILE [--exclude] [--dry-run] [--again]
//
// The imports of the main window's first three buttons, through the same
// functions: each writes the files and keys its window writes and prints the
// new collection's title key ("pl4", "cd12"); the auto-scan folder prints
// "[cartella]" and the folder stored. The catalog of another cataloger
// prints one line per volume (name, songs, what became of it: its new key,
// or why it was skipped) and the window's summary. What the window's error boxes would
// say goes to standard error, exit status 1, with nothing written.

#include "catalogue/ArchiveLoad.h"
#include "importers/CatalogImport.h"
#include "importers/DiscImport.h"
#include "importers/FolderImport.h"
#include "importers/NewCollection.h"
#include "importers/PlaylistImport.h"
#include "importers/SongTagsRead.h"
#include "platform/Drives.h"
#include "platform/PathMapping.h"
#include "store/ArchiveConfig.h"
#include "tools/cli/Commands.h"
#include "tools/cli/Options.h"

#include <QFileInfo>

#include <optional>
#include <vector>

namespace cli {

namespace {

void refuseIf(const QString &problem)
{
    if (!problem.isEmpty())
        throw CommandFailed(problem);
}

// A host file or folder as the archive names it ("C:\Musica\lista.m3u").
// What the reading of the imported songs' tags met, on standard error.
void warnOfTags(const importers::TagReadReport &report)
{
    warn(importers::tagReadNotes(report, QStringLiteral("le canzoni sono importate senza tag")));
}

QString archiveForm(const QString &hostPath)
{
    const QString absolute = QFileInfo(hostPath).absoluteFilePath();
    const QString archive = mapping().toArchive(absolute);
    return archive.isEmpty() ? absolute : archive;
}

int importPlaylist(const QStringList &rest, bool readTags)
{
    Archive &archive = openArchive(rest[0]);
    const QString host = QFileInfo(rest[1]).absoluteFilePath();
    const QString chosen = archiveForm(host);
    // No title: what the cancelled prompt gives, the file's full path.
    const QString title = rest.size() > 2 ? rest[2] : chosen;
    int number = 0;
    try {
        importers::ReadTagsOf tagsOf;
        if (readTags) {
            tagsOf = [&archive](const QByteArray &listBytes) {
                std::vector<SongTags> tags;
                warnOfTags(importers::readSongTagsFor(
                    archive, tagReader(), importers::hostPathsOf(mapping(), listBytes, CollectionKind::Playlist, QChar()),
                    tags));
                return tags;
            };
        }
        number = importers::importPlaylist(archive, host, chosen, title, tagsOf);
    } catch (const importers::ImportRefused &refused) {
        throw CommandFailed(refused.message());
    }
    print(config::numberedKey(CollectionKind::Playlist, number));
    return 0;
}

// The tags of the songs found, unless the user said --no-tags.
std::optional<std::vector<SongTags>> tagsOf(Archive &archive, const QStringList &found, bool readTags)
{
    if (!readTags)
        return std::nullopt;
    std::vector<SongTags> tags;
    warnOfTags(importers::readSongTagsFor(archive, tagReader(), importers::hostPathsOf(mapping(), found), tags));
    return tags;
}

int importCd(const QStringList &rest, bool exclude, bool readTags)
{
    if (rest.size() != 3)
        throw UsageError();
    Archive &archive = openArchive(rest[0]);
    const QChar letter = cdDriveLetter(rest[1]);
    const QString &title = rest[2];
    QStringList found = importers::scanDisc(mapping(), letter, readPatterns(archive));
    refuseIf(importers::cdImportProblem(found.size(), title));
    const std::optional<std::vector<SongTags>> tags = tagsOf(archive, found, readTags);
    importers::cleanCd(found);
    const int number = importers::importCd(archive, found, title, !exclude, tags ? &*tags : nullptr);
    print(config::numberedKey(CollectionKind::Cd, number));
    return 0;
}

int importFolder(const QStringList &rest, bool recurse, bool exclude, bool autoScan, bool readTags)
{
    // The auto-scan folder always counts in the statistics.
    if (rest.size() != 3 || (autoScan && exclude))
        throw UsageError();
    Archive &archive = openArchive(rest[0]);
    const QString folder = archiveForm(rest[1]);
    const QString &title = rest[2];
    refuseIf(importers::folderImportProblem(title));
    if (autoScan) {
        importers::writeAutoScan(archive, {true, folder, recurse, title});
        printFields({kindWord(CollectionKind::Folder), folder});
        return 0;
    }
    const QStringList found = importers::countFolder(mapping(), folder, readPatterns(archive), recurse);
    const std::optional<std::vector<SongTags>> tags = tagsOf(archive, found, readTags);
    const int number = importers::importFolderOnce(archive, found, title, !exclude, tags ? &*tags : nullptr);
    print(config::numberedKey(CollectionKind::Playlist, number));
    return 0;
}

// With `dryRun`, the plan alone: nothing is written.
int importCatalog(const QStringList &rest, bool exclude, bool dryRun, bool again)
{
    if (rest.size() != 3)
        throw UsageError();
    const std::optional<importers::CatalogFormat> format = importers::catalogFormatNamed(rest[1]);
    if (!format)
        throw UsageError();
    Archive &archive = openArchive(rest[0]);
    const QString host = QFileInfo(rest[2]).absoluteFilePath();
    try {
        importers::CatalogPlan plan =
            importers::planCatalogImport(archive, host, *format, readPatterns(archive), again);
        if (!dryRun)
            importers::importCatalog(archive, plan, !exclude);
        for (const importers::PlannedVolume &planned : plan.volumes) {
            const QString fate = planned.storedAs > 0 ? config::numberedKey(CollectionKind::Cd, planned.storedAs)
                                                      : planned.status();
            printFields({planned.volume.name, QString::number(planned.volume.songs), fate});
        }
        print(plan.summary());
    } catch (const importers::ImportRefused &refused) {
        throw CommandFailed(refused.message());
    }
    return 0;
}

} // namespace

int importCommand(Arguments args)
{
    const bool exclude = args.takeFlag(QStringLiteral("--exclude"));
    const bool dryRun = args.takeFlag(QStringLiteral("--dry-run"));
    const bool again = args.takeFlag(QStringLiteral("--again"));
    const bool recurse = args.takeFlag(QStringLiteral("--recurse"));
    const bool autoScan = args.takeFlag(QStringLiteral("--auto"));
    const bool noTags = args.takeFlag(QStringLiteral("--no-tags"));
    const QStringList all = args.positional(3, 4);
    const QString kind = all[0];
    const QStringList rest = all.mid(1);
    if (kind == QLatin1String("catalog") && !recurse && !autoScan && !noTags)
        return importCatalog(rest, exclude, dryRun, again);
    if (dryRun || again)
        throw UsageError();
    if (kind == QLatin1String("playlist") && !exclude && !recurse && !autoScan)
        return importPlaylist(rest, !noTags);
    if (kind == QLatin1String("cd") && !recurse && !autoScan)
        return importCd(rest, exclude, !noTags);
    if (kind == QLatin1String("folder"))
        return importFolder(rest, recurse, exclude, autoScan, !noTags);
    throw UsageError();
}

} // namespace cli
