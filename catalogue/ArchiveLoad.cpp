#include "catalogue/ArchiveLoad.h"

#include "platform/FindFile.h"
#include "platform/TextCodec.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

#include <stdexcept>

namespace {

void report(const LoadProgress &progress, LoadStep step)
{
    if (progress)
        progress(step);
}

// Entry N of a title list, counted from 1; a missing entry gives an empty title.
QString titleOf(const QStringList &titles, qsizetype number)
{
    return number >= 1 && number <= titles.size() ? titles[number - 1] : QString();
}

void loadCollections(const ArchivePaths &paths, const ArchiveSettings &settings, CollectionKind kind,
                     Catalogue &catalogue)
{
    const QStringList &titles = settings.titles(kind);
    for (int n = 1; n <= int(titles.size()); ++n) {
        const QString file = paths.collectionFile(kind, n);
        const QByteArray bytes = listfile::readBytes(file);
        catalogue.beginCollection(kind, titles[n - 1], !settings.exclusions.contains(kind, n));
        try {
            catalogue.appendListFile(bytes.constData(), std::size_t(bytes.size()));
        } catch (const std::length_error &) {
            throwCannotOpen(file); // more songs than a catalogue holds
        }
    }
}

void loadSingleSongs(const ArchivePaths &paths, const ArchiveSettings &settings, Catalogue &catalogue)
{
    const QByteArray bytes = listfile::readBytes(paths.fileList());
    qsizetype line = 0;
    textcodec::forEachLine(bytes.constData(), std::size_t(bytes.size()), [&](const char *data, std::size_t size) {
        // Each single song has a title of its own; one with no title line gets an empty one.
        catalogue.beginCollection(CollectionKind::File, titleOf(settings.fileTitles, ++line), true);
        catalogue.appendSong(data, size);
    });
}

std::size_t listFilesSize(const ArchivePaths &paths, const ArchiveSettings &settings)
{
    std::size_t total = 0;
    for (int n = 1; n <= settings.cdCount(); ++n)
        total += listfile::fileSize(paths.cdFile(n));
    for (int n = 1; n <= settings.playlistCount(); ++n)
        total += listfile::fileSize(paths.playlistFile(n));
    if (settings.hasSingleFiles)
        total += listfile::fileSize(paths.fileList());
    return total;
}

} // namespace

void readArchiveSettings(const ArchivePaths &paths, ArchiveSettings &s, const LoadProgress &progress)
{
    s = ArchiveSettings();
    report(progress, LoadStep::ReadingOptions);
    const SnapshotIni ini(paths.configFile());
    s.copy = config::readCopyOptions(ini);
    s.autoFolder = config::readAutoFolder(ini);
    report(progress, LoadStep::ReadingTitles);
    s.playlistTitles = config::readTitles(ini, CollectionKind::Playlist);
    s.cdTitles = config::readTitles(ini, CollectionKind::Cd);
    report(progress, LoadStep::ReadingPatterns);
    s.patterns = config::readPatterns(ini);
    s.exclusions = config::Exclusions::read(ini);
    if (config::readHasSingleSongs(ini)) {
        s.fileTitles = listfile::read(paths.fileTitles());
        s.hasSingleFiles = true;
    }
}

void loadCatalogue(const ArchivePaths &paths, const PathMapping &mapping, const ArchiveSettings &settings,
                   Catalogue &catalogue, const LoadProgress &progress)
{
    catalogue.clear();
    report(progress, LoadStep::LoadingSongs);
    if (settings.autoFolder.scan) {
        const QByteArray found = scanAutoFolder(paths, mapping, settings.autoFolder, settings.patterns);
        catalogue.beginCollection(CollectionKind::Folder, settings.autoFolder.title, true);
        catalogue.reserve(std::size_t(found.size()));
        catalogue.appendListFile(found.constData(), std::size_t(found.size()));
    }
    catalogue.reserve(listFilesSize(paths, settings));
    loadCollections(paths, settings, CollectionKind::Cd, catalogue);
    loadCollections(paths, settings, CollectionKind::Playlist, catalogue);
    if (settings.hasSingleFiles)
        loadSingleSongs(paths, settings, catalogue);
}

void loadArchive(const ArchivePaths &paths, const PathMapping &mapping, LoadedArchive &into,
                 const LoadProgress &progress)
{
    // A fresh catalogue: whoever still holds the old one keeps it whole.
    into.catalogue = std::make_shared<Catalogue>();
    readArchiveSettings(paths, into.settings, progress);
    loadCatalogue(paths, mapping, into.settings, *into.catalogue, progress);
}

LoadedArchive loadArchive(const ArchivePaths &paths, const PathMapping &mapping, const LoadProgress &progress)
{
    LoadedArchive loaded;
    loadArchive(paths, mapping, loaded, progress);
    return loaded;
}

QByteArray scanAutoFolder(const ArchivePaths &paths, const PathMapping &mapping, const config::AutoFolder &folder,
                          const QStringList &patterns)
{
    const QByteArray list = findFilesAsListFile(mapping, folder.path, patterns, folder.recurse);
    writeFileAtomically(paths.autoFolderList(), list);
    return list;
}

QStringList readPatterns(const ArchivePaths &paths)
{
    return config::readPatterns(DirectIni(paths.configFile()));
}

bool isExcluded(const ArchivePaths &paths, CollectionKind kind, int number)
{
    return config::isExcluded(DirectIni(paths.configFile()), kind, number);
}
