#include "platform/PathMapping.h"

#include "platform/Drives.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace {

struct ArchivePath {
    QChar letter;
    QStringList components; // below the drive's root, "." and ".." already resolved
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "C:\Musica\..\a.mp3" -> C, [a.mp3]. Both slashes separate; as on Windows,
// ".." never climbs above the drive's root.
std::optional<ArchivePath> parseArchivePath(const QString &path)
{
    if (path.size() < 2 || path[1] != u':' || !isAsciiLetter(path[0]))
        return std::nullopt;
    ArchivePath parsed{path[0].toUpper(), {}};
    qsizetype start = 2;
    for (qsizetype i = 2; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'\\' && path[i] != u'/')
            continue;
        const QString part = path.mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (!parsed.components.isEmpty())
                parsed.components.removeLast();
            continue;
        }
        parsed.components.append(part);
    }
    return parsed;
}

QString cleanRoot(const QString &hostRoot)
{
    return hostRoot.isEmpty() ? QString() : QDir::cleanPath(hostRoot);
}

QString hostRootOf(const IDriveTable &drives, QChar letter)
{
    for (const Drive &drive : drives.drives()) {
        if (drive.letter.toUpper() == letter)
            return cleanRoot(drive.hostRoot);
    }
    return {};
}

QString joinHost(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool entryExists(const QString &hostPath)
{
    struct stat info;
    return ::lstat(QFile::encodeName(hostPath).constData(), &info) == 0;
}

// The name of the entry of `folder` that equals `name` without regard to
// case; the first by name when several do. Empty when none does.
QString findEntryIgnoringCase(const QString &folder, const QString &name)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return {};
    QStringList matches;
    while (const dirent *entry = ::readdir(dir)) {
        const QString entryName = textcodec::decodeLine(entry->d_name, std::strlen(entry->d_name));
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            matches.append(entryName);
    }
    ::closedir(dir);
    if (matches.isEmpty())
        return {};
    return *std::min_element(matches.cbegin(), matches.cend());
}

// Walks the components from the root, taking for each one the existing entry
// that differs only in case; from the first component that matches nothing,
// the rest is kept as given (a file about to be created).
QString resolveIgnoringCase(const QString &root, const QStringList &components)
{
    QString current = root;
    bool resolving = true;
    for (const QString &component : components) {
        QString next = joinHost(current, component);
        if (resolving && !entryExists(next)) {
            const QString existing = findEntryIgnoringCase(current, component);
            if (existing.isEmpty())
                resolving = false;
            else
                next = joinHost(current, existing);
        }
        current = next;
    }
    return current;
}

bool rootHolds(const QString &root, const QString &path)
{
    if (root == u"/")
        return path.startsWith(u'/');
    return path == root || (path.startsWith(root) && path[root.size()] == u'/');
}

} // namespace

PathMapping::PathMapping(const IDriveTable &drives)
    : drives_(drives)
{
}

QString PathMapping::toHost(const QString &archivePath) const
{
    const std::optional<ArchivePath> parsed = parseArchivePath(archivePath);
    if (!parsed)
        return {};
    const QString root = hostRootOf(drives_, parsed->letter);
    if (root.isEmpty())
        return {};
    QString exact = root;
    for (const QString &component : parsed->components)
        exact = joinHost(exact, component);
    if (parsed->components.isEmpty() || entryExists(exact))
        return exact;
    return resolveIgnoringCase(root, parsed->components);
}

QString PathMapping::toArchive(const QString &hostPath) const
{
    if (hostPath.isEmpty())
        return {};
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(hostPath));
    QChar letter;
    QString bestRoot;
    for (const Drive &drive : drives_.drives()) {
        const QString root = cleanRoot(drive.hostRoot);
        if (root.isEmpty() || !rootHolds(root, path))
            continue;
        if (letter.isNull() || root.size() > bestRoot.size()) {
            letter = drive.letter.toUpper();
            bestRoot = root;
        }
    }
    if (letter.isNull())
        return {};
    QString rest = path.mid(bestRoot.size());
    if (rest.startsWith(u'/'))
        rest.remove(0, 1);
    rest.replace(u'/', u'\\');
    return letter + QStringLiteral(":\\") + rest;
}
