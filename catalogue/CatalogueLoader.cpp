/*
 * Fills a catalogue from the archive's list files and, when asked, from a folder scan. LoadAll
 * empties the catalogue, then lets each source append in turn, and that order fixes the index of
 * each song. Every source begins a collection before it appends, because songs belong to the
 * collection begun last. The exclusions are read once from the configuration file and decide
 * whether a CD or playlist collection counts in the statistics; scanned and single songs count
 * regardless.
 */
#include "catalogue/CatalogueLoader.h"

#include "catalogue/Catalogue.h"
#include "platform/FindFile.h"
#include "store/ArchivePaths.h"
#include "store/IniFile.h"
#include "store/ListFile.h"
#include "store/HugePages.h"
#include "store/TextCodec.h"

#include <QFileInfo>

namespace {

// Keys are folded here once, so a lookup with a lower-case key finds "CD7" as well as "cd7".
QSet<QString> lowerKeys(const IniReader &ini, const QString &section)
{
    QSet<QString> keys;
    for (const QString &key : ini.keys(section))
        keys.insert(foldAscii(key));
    return keys;
}

// Entry N of a title list, counted from 1; a missing entry gives an empty title.
QString titleOf(const QStringList &titles, qsizetype number)
{
    return number >= 1 && number <= titles.size() ? titles[number - 1] : QString();
}

} // namespace

Exclusions Exclusions::read(const ArchivePaths &paths)
{
    const DirectIni ini(paths.configFile());
    Exclusions e;
    e.cdKeys_ = lowerKeys(ini, QStringLiteral("ESCLUDI-CD"));
    e.playlistKeys_ = lowerKeys(ini, QStringLiteral("ESCLUDI-PLAYLIST"));
    return e;
}

// The number is written without leading zeros: for CD 7 the key sought is "cd7", and an entry
// "cd07" does not match it.
bool Exclusions::excluded(int number, const QString &kind) const
{
    if (kind == QLatin1String("CD"))
        return cdKeys_.contains(QStringLiteral("cd") + QString::number(number));
    return playlistKeys_.contains(QStringLiteral("pl") + QString::number(number));
}

bool CheckEliminato(const ArchivePaths &paths, int number, const QString &kind)
{
    return Exclusions::read(paths).excluded(number, kind);
}

// The paths and the mapping are held by reference, so both must outlive the loader.
CatalogueLoader::CatalogueLoader(const ArchivePaths &paths, const PathMapping &mapping, StatusFn status)
    : paths_(paths)
    , mapping_(mapping)
    , status_(std::move(status))
{
}

void CatalogueLoader::LoadAll(const CollectionSettings &settings, QStringList &extensions, Catalogue &catalogue) const
{
    catalogue.clear();
    status_(QStringLiteral("Caricamento elenco canzoni ..."));
    // With the scan off, `extensions` keeps what the caller passed in.
    if (settings.AutoScan)
        CaricaAutofolder(settings, extensions, catalogue);
    // Done after the scan, since the room asked for is counted on top of what the catalogue
    // already holds and the scan reserves its own.
    catalogue.reserve(listFilesSize(settings));
    // config.ini does not change during a load, so one read of the exclusions
    // answers every collection's exclusion test.
    const Exclusions exclusions = Exclusions::read(paths_);
    loadCollections(SongKind::Cd, settings.CdCount, settings.CdTitles, exclusions, catalogue);
    loadCollections(SongKind::Playlist, settings.PlaylistCount, settings.PlaylistTitles, exclusions, catalogue);
    if (settings.HasSingleFiles)
        loadSingleSongs(settings, catalogue);
}

void CatalogueLoader::CaricaAutofolder(const CollectionSettings &settings, QStringList &extensions,
                                       Catalogue &catalogue) const
{
    extensions = mainsettings::readExtension(paths_);
    const QStringList found = findFilesByPatterns(mapping_, settings.AutoFolderPath, extensions, settings.AutoRecurse);
    catalogue.beginCollection(SongKind::Folder, settings.AutoFolderTitle, true);
    // A scan finds some hundred thousand files: each path is encoded once, for
    // the catalogue and for the list file, which gets the bytes
    // listfile::write would give it, in room reserved once.
    std::size_t bytes = 0;
    for (const QString &path : found)
        bytes += textcodec::encodedSizeBound(path);
    // One byte more per path for the '\n' the catalogue keeps after it; the list file needs two,
    // for CR and LF. Two paths bounded at 10 and 20 bytes ask for 32 here and 34 below.
    catalogue.reserve(bytes + std::size_t(found.size()));
    QByteArray list;
    list.reserve(qsizetype(bytes) + 2 * found.size());
    adviseHugePages(list.constData(), std::size_t(list.capacity()));
    for (const QString &path : found) {
        const QByteArray utf8 = textcodec::encode(path);
        catalogue.appendSong(utf8.constData(), std::size_t(utf8.size()));
        list += utf8;
        list += "\r\n";
    }
    // Written even when the scan found nothing, so an earlier list is replaced by an empty one.
    writeFileAtomically(paths_.autoFolderList(), list);
}

void CatalogueLoader::loadCollections(SongKind kind, int count, const QStringList &titles,
                                      const Exclusions &exclusions, Catalogue &catalogue) const
{
    const QString kindText = kindWord(kind);
    for (int n = 1; n <= count; ++n) {
        const QString file = kind == SongKind::Cd ? paths_.cdFile(n) : paths_.playlistFile(n);
        // Read before the collection is begun, so a file that cannot be opened leaves no empty
        // collection behind.
        const QByteArray bytes = listfile::readBytes(file);
        catalogue.beginCollection(kind, titleOf(titles, n), !exclusions.excluded(n, kindText));
        catalogue.appendListFile(bytes.constData(), std::size_t(bytes.size()));
    }
}

void CatalogueLoader::loadSingleSongs(const CollectionSettings &settings, Catalogue &catalogue) const
{
    const QByteArray bytes = listfile::readBytes(paths_.fileList());
    qsizetype line = 0;
    textcodec::forEachLine(bytes.constData(), std::size_t(bytes.size()), [&](const char *data, std::size_t size) {
        // Each single song has a title of its own; one with no title line gets an empty one.
        catalogue.beginCollection(SongKind::File, titleOf(settings.FileTitles, ++line), true);
        catalogue.appendSong(data, size);
    });
}

// An estimate, not an exact need: line ends of two bytes shrink to one, while Windows-1252 letters
// grow as UTF-8. A file that does not exist adds 0.
std::size_t CatalogueLoader::listFilesSize(const CollectionSettings &settings) const
{
    qint64 total = 0;
    for (int n = 1; n <= settings.CdCount; ++n)
        total += QFileInfo(paths_.cdFile(n)).size();
    for (int n = 1; n <= settings.PlaylistCount; ++n)
        total += QFileInfo(paths_.playlistFile(n)).size();
    if (settings.HasSingleFiles)
        total += QFileInfo(paths_.fileList()).size();
    return std::size_t(total);
}
