#include "importers/UnreadableSongs.h"

#include "store/Archive.h"
#include "store/FileError.h"

#include <QList>

namespace importers {

namespace {

const QByteArray kFirstLine = "verlindo-unreadable 1\n";
// A list longer than this is no list of ours.
constexpr qint64 kLargest = 16 * 1024 * 1024;
constexpr std::size_t kMostPaths = 100000;

QByteArray escaped(const QByteArray &path)
{
    QByteArray out = path;
    return out.replace('%', "%25").replace('\r', "%0D").replace('\n', "%0A");
}

QByteArray unescaped(const QByteArray &line)
{
    QByteArray out = line;
    return out.replace("%0A", "\n").replace("%0D", "\r").replace("%25", "%");
}

QByteArray storedBytes(const Archive &archive)
{
    const QString file = archive.paths().unreadableSongsFile();
    if (!archive.isFile(file) || archive.fileSize(file) > std::size_t(kLargest))
        return {};
    return archive.readBytes(file);
}

std::vector<QByteArray> pathsIn(const QByteArray &bytes)
{
    if (!bytes.startsWith(kFirstLine) || !bytes.endsWith('\n'))
        return {};
    std::vector<QByteArray> paths;
    const QList<QByteArray> lines = bytes.mid(kFirstLine.size()).chopped(1).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            paths.push_back(unescaped(line));
    }
    return paths;
}

} // namespace

UnreadableSongs UnreadableSongs::of(const Archive &archive)
{
    UnreadableSongs songs;
    try {
        for (QByteArray &path : pathsIn(storedBytes(archive)))
            songs.paths_.insert(std::move(path));
    } catch (const FileError &) {
        // Unreadable now: every file is read, as before the list was kept.
    }
    return songs;
}

void UnreadableSongs::remember(Archive &archive, const std::vector<QByteArray> &found)
{
    if (found.empty())
        return;
    try {
        archive.makeTagsFolder();
        ArchiveChange change(archive);
        std::vector<QByteArray> paths = pathsIn(storedBytes(archive));
        UnreadableSongs known;
        known.paths_.insert(paths.begin(), paths.end());
        for (const QByteArray &path : found) {
            if (known.paths_.insert(path).second && paths.size() < kMostPaths)
                paths.push_back(path);
        }
        QByteArray bytes = kFirstLine;
        for (const QByteArray &path : paths)
            bytes += escaped(path) + '\n';
        change.put(archive.paths().unreadableSongsFile(), bytes);
        change.commit();
    } catch (const FileError &) {
        // Read-only, busy or failing now: the files are met again next time.
    }
}

std::size_t UnreadableSongs::forget(Archive &archive)
{
    ArchiveChange change(archive);
    const std::size_t held = pathsIn(storedBytes(archive)).size();
    if (change.exists(archive.paths().unreadableSongsFile()))
        change.remove(archive.paths().unreadableSongsFile());
    change.commit();
    return held;
}

} // namespace importers
