#include "importers/FolderTags.h"

#include "catalogue/Catalogue.h"
#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/TagFile.h"

#include <optional>

namespace importers {

namespace {

// The lines of a stored file of the folder's, one per song (all empty when
// it is missing or does not belong to `list`).
std::vector<QByteArray> storedLines(const QByteArray &bytes, const QByteArray &list, std::size_t songs, int fields)
{
    std::vector<QByteArray> lines(songs);
    if (const auto stored = tagfile::lines(bytes, list, fields)) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] = QByteArray((*stored)[i].data(), qsizetype((*stored)[i].size()));
    }
    return lines;
}

QByteArray bytesOf(const Archive &archive, const QString &file)
{
    return archive.isFile(file) ? archive.readBytes(file) : QByteArray();
}

std::vector<std::string_view> viewsOf(const std::vector<QByteArray> &lines)
{
    std::vector<std::string_view> views;
    views.reserve(lines.size());
    for (const QByteArray &line : lines)
        views.emplace_back(line.constData(), std::size_t(line.size()));
    return views;
}

} // namespace

FolderTagCheck FolderTagCheck::begin(const Archive &archive, const PathMapping &mapping)
{
    // The files as they are, read at once under the lock; the rest is left
    // to `run`, which may be in another thread.
    FolderTagCheck check;
    const ArchiveLock reading(archive, IHostLock::Mode::Shared);
    const ArchivePaths &paths = archive.paths();
    if (!archive.isFile(paths.autoFolderList()))
        return check;
    check.list_ = archive.readBytes(paths.autoFolderList());
    check.songs_ = tagfile::lineCount(check.list_);
    check.tagBytes_ = bytesOf(archive, paths.tagFileOf(paths.autoFolderList()));
    check.stampBytes_ = bytesOf(archive, paths.folderStampFile());
    check.roots_ = mapping.roots();
    return check;
}

bool FolderTagCheck::run(ITagReader &reader, const TagProgress &progress, const std::function<bool()> &stopped)
{
    tagLines_ = storedLines(tagBytes_, list_, songs_, tagfile::kTagFields);
    const std::vector<QByteArray> storedStamps = storedLines(stampBytes_, list_, songs_, tagfile::kStampFields);
    // The paths as the scan found them; one whose file is not there by that
    // spelling (a name on disk that is not UTF-8) is looked for on disk.
    const QStringList sources = sourcePathsOf(list_, CollectionKind::Folder, QChar());
    // Every file is looked at first, so that the progress counts only the
    // songs to read.
    std::vector<std::size_t> toRead;
    std::vector<QByteArray> stamps(songs_);
    std::vector<QByteArray> hostPaths(songs_);
    for (std::size_t i = 0; i < songs_; ++i) {
        if (stopped && i % 256 == 0 && stopped())
            return false;
        QByteArray host = hostPathOf(roots_, sources[qsizetype(i)], false);
        std::optional<FileStamp> stamp = host.isEmpty() ? std::nullopt : reader.stamp(host);
        if (!host.isEmpty() && !stamp) {
            host = hostPathOf(roots_, sources[qsizetype(i)]);
            stamp = reader.stamp(host);
        }
        hostPaths[i] = host;
        stamps[i] = tagfile::stampLineOf(stamp);
        if (stamps[i] != storedStamps[i])
            toRead.push_back(i);
    }
    std::vector<QByteArray> lines = tagLines_;
    for (std::size_t n = 0; n < toRead.size(); ++n) {
        const std::size_t i = toRead[n];
        lines[i] = stamps[i].isEmpty() ? QByteArray() : tagfile::lineOf(reader.read(hostPaths[i]));
        if (progress && !progress(n + 1, toRead.size()))
            return false;
    }
    read_ = toRead.size();
    changed_ = !toRead.empty();
    tagLines_ = std::move(lines);
    stampLines_ = std::move(stamps);
    return true;
}

std::vector<std::string_view> FolderTagCheck::tagLines() const
{
    return viewsOf(tagLines_);
}

bool FolderTagCheck::store(Archive &archive) const
{
    if (!changed_)
        return false;
    archive.makeTagsFolder();
    ArchiveChange change(archive);
    const ArchivePaths &paths = archive.paths();
    if (!archive.isFile(paths.autoFolderList()) || archive.readBytes(paths.autoFolderList()) != list_)
        return false; // scanned again meanwhile: that scan's own check reads its songs
    change.put(paths.tagFileOf(paths.autoFolderList()), tagfile::formatLines(list_, viewsOf(tagLines_)));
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

void updateFolderTags(Archive &archive, const PathMapping &mapping, ITagReader &reader, Catalogue *loaded)
{
    FolderTagCheck check = FolderTagCheck::begin(archive, mapping);
    if (!check.run(reader) || !check.changed())
        return;
    check.store(archive);
    if (loaded)
        check.applyTo(*loaded);
}

} // namespace importers
