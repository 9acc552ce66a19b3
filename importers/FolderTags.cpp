#include "importers/FolderTags.h"

#include "importers/UnreadableSongs.h"

#include "catalogue/Catalogue.h"
#include "platform/FindFile.h"
#include "platform/TextCodec.h"
#include "store/ArchiveConfig.h"
#include "store/IniFile.h"
#include "store/Archive.h"
#include "store/TagFile.h"

#include <QFile>

#include <optional>

namespace importers {

namespace {

// A file as it is now, read with no lock: the archive's files are only ever
// replaced whole, and what is read here is checked against the folder's list
// before anything is stored.
QByteArray wholeFile(const QString &hostPath)
{
    QFile file(hostPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::string_view> viewsOf(const std::vector<QByteArray> &lines)
{
    std::vector<std::string_view> views;
    views.reserve(lines.size());
    for (const QByteArray &line : lines)
        views.emplace_back(line.constData(), std::size_t(line.size()));
    return views;
}

std::string_view lineAt(const std::optional<std::vector<std::string_view>> &lines, std::size_t i)
{
    return lines && i < lines->size() ? (*lines)[i] : std::string_view();
}

} // namespace

FolderTagCheck FolderTagCheck::begin(const Archive &archive, const PathMapping &mapping)
{
    // Only where things are: the reading is left to `run`, which may be in
    // another thread, so that a window is not held up by it.
    FolderTagCheck check;
    const ArchivePaths &paths = archive.paths();
    check.hasList_ = archive.isFile(paths.autoFolderList());
    check.listFile_ = paths.autoFolderList();
    check.tagFile_ = paths.tagFileOf(paths.autoFolderList());
    check.stampFile_ = paths.folderStampFile();
    check.roots_ = mapping.roots();
    check.unreadable_ = UnreadableSongs::of(archive);
    check.away_ = !folderReachable(mapping, config::readAutoFolder(archive.readConfig()).path);
    return check;
}

bool FolderTagCheck::run(ITagReader &reader, const TagProgress &progress, const std::function<bool()> &stopped)
{
    // A window closing stops it between any two steps.
    const auto stopNow = [&stopped] { return stopped && stopped(); };
    list_ = wholeFile(listFile_);
    tagBytes_ = stopNow() ? QByteArray() : wholeFile(tagFile_);
    const QByteArray stampBytes = stopNow() ? QByteArray() : wholeFile(stampFile_);
    const auto storedTags = stopNow() ? std::nullopt : tagfile::lines(tagBytes_, list_, tagfile::kTagFields);
    if (away_ && !stopNow()) {
        // The folder cannot be reached: its songs keep the tags they have,
        // and nothing is read or stored.
        tagLines_ = storedTags.value_or(std::vector<std::string_view>(tagfile::lineCount(list_)));
        songs_ = tagLines_.size();
        return true;
    }
    // Stamps are worth something only beside the tags they were read with.
    const auto storedStamps =
        stopNow() || !storedTags ? std::nullopt : tagfile::lines(stampBytes, list_, tagfile::kStampFields);
    // Every file is looked at first, so that the progress counts only the
    // songs to read. A path is taken as the scan spelled it; one whose file
    // is not there by that spelling (a name on disk that is not UTF-8) is
    // looked for on disk.
    tagLines_.clear();
    stampLines_.clear();
    std::vector<std::size_t> toRead;
    QList<QByteArray> hostPaths;
    bool stop = false;
    textcodec::forEachLine(list_.constData(), std::size_t(list_.size()), [&](const char *data, std::size_t size) {
        const std::size_t i = tagLines_.size();
        stop = stop || (i % 256 == 0 && stopNow());
        if (stop)
            return;
        const QString source = textcodec::decodeLine(data, size);
        QByteArray host = hostPathOf(roots_, source, false);
        std::optional<FileStamp> stamp = host.isEmpty() ? std::nullopt : reader.stamp(host);
        if (!host.isEmpty() && !stamp) {
            host = hostPathOf(roots_, source);
            stamp = reader.stamp(host);
        }
        stampLines_.push_back(tagfile::stampLineOf(stamp));
        tagLines_.push_back(lineAt(storedTags, i));
        if (stampLines_.back() != QByteArrayView(lineAt(storedStamps, i))) {
            toRead.push_back(i);
            hostPaths.append(stamp ? host : QByteArray());
        }
    });
    if (stop)
        return false;
    songs_ = tagLines_.size();
    std::vector<SongTags> tags;
    report_ = readSongTags(reader, hostPaths, tags, progress, &unreadable_);
    if (!report_.whole && report_.noReader.isEmpty())
        return false;
    // A song the reader could not read keeps what was stored, its stamp
    // included, so that the next check reads it.
    newLines_.assign(toRead.size(), QByteArray());
    read_ = 0;
    for (std::size_t n = 0; n < toRead.size(); ++n) {
        const std::size_t song = toRead[n];
        const TagReadResult result = report_.results[n];
        if (result == TagReadResult::NoReader || result == TagReadResult::Stopped) {
            stampLines_[song] = QByteArray(lineAt(storedStamps, song).data(), qsizetype(lineAt(storedStamps, song).size()));
            continue;
        }
        newLines_[n] = tagfile::lineOf(tags[n]);
        tagLines_[song] = std::string_view(newLines_[n].constData(), std::size_t(newLines_[n].size()));
        ++read_;
    }
    changed_ = read_ > 0;
    return true;
}

std::vector<std::string_view> FolderTagCheck::tagLines() const
{
    return tagLines_;
}

bool FolderTagCheck::store(Archive &archive) const
{
    UnreadableSongs::remember(archive, report_.failed);
    if (!changed_)
        return false;
    archive.makeTagsFolder();
    ArchiveChange change(archive);
    const ArchivePaths &paths = archive.paths();
    if (!archive.isFile(paths.autoFolderList()) || archive.readBytes(paths.autoFolderList()) != list_)
        return false; // scanned again meanwhile: that scan's own check reads its songs
    change.put(paths.tagFileOf(paths.autoFolderList()), tagfile::formatLines(list_, tagLines_));
    change.put(paths.folderStampFile(), tagfile::formatLines(list_, viewsOf(stampLines_)));
    change.commit();
    return true;
}

bool FolderTagCheck::applyTo(Catalogue &catalogue) const
{
    if (catalogue.allCount() < songs() || (songs() > 0 && catalogue.kind(0) != CollectionKind::Folder))
        return false;
    bool same = true;
    std::size_t song = 0;
    textcodec::forEachLine(list_.constData(), std::size_t(list_.size()), [&](const char *data, std::size_t size) {
        same = same && catalogue.collectionOf(song) == 0 && catalogue.pathBytes(song) == std::string_view(data, size);
        ++song;
    });
    if (!same || (catalogue.allCount() > songs() && catalogue.collectionOf(songs()) == 0))
        return false;
    catalogue.replaceTagLines(0, tagLines());
    return true;
}

TagReadReport updateFolderTags(Archive &archive, const PathMapping &mapping, ITagReader &reader, Catalogue *loaded)
{
    FolderTagCheck check = FolderTagCheck::begin(archive, mapping);
    if (!check.run(reader))
        return check.report();
    if (check.changed() || !check.report().failed.empty()) {
        try {
            check.store(archive);
        } catch (const ArchiveNotWritable &) {
            // A read-only archive: the tags read are shown, not kept.
        } catch (const ArchiveBusy &) {
            // Another program writes: the next check reads them again.
        }
    }
    if (loaded)
        check.applyTo(*loaded);
    return check.report();
}

} // namespace importers
