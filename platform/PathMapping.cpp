#include "platform/PathMapping.h"

#include "platform/Drives.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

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

QByteArray joinHost(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool entryExists(const QByteArray &hostPath)
{
    struct stat info;
    return ::lstat(hostPath.constData(), &info) == 0;
}

// The entry of `folder` that the shown name stands for, as its bytes on disk.
// Entry names are decoded by the rule of the lists (UTF-8, else
// Windows-1252), so a Latin-1 name from an old disc is found by the accented
// name it is shown with. A name equal to the shown one wins over one that
// differs only in case; among several, the first by name. Empty when none
// matches.
QByteArray findEntry(const QByteArray &folder, const QString &name)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return {};
    std::vector<std::pair<QString, QByteArray>> equal;
    std::vector<std::pair<QString, QByteArray>> sameButCase;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        QString decoded = textcodec::decodeLine(bytes);
        if (decoded == name)
            equal.emplace_back(std::move(decoded), bytes);
        else if (decoded.compare(name, Qt::CaseInsensitive) == 0)
            sameButCase.emplace_back(std::move(decoded), bytes);
    }
    ::closedir(dir);
    const auto &matches = equal.empty() ? sameButCase : equal;
    if (matches.empty())
        return {};
    return std::min_element(matches.cbegin(), matches.cend())->second;
}

// Walks the components from the root, taking for each one whose UTF-8 form
// does not exist the entry that it stands for; from the first component that
// matches nothing, the rest is kept as given (a file about to be created).
QByteArray resolveOnDisk(const QByteArray &root, const QStringList &components)
{
    QByteArray current = root;
    bool resolving = true;
    for (const QString &component : components) {
        QByteArray next = joinHost(current, QFile::encodeName(component));
        if (resolving && !entryExists(next)) {
            const QByteArray existing = findEntry(current, component);
            if (existing.isEmpty())
                resolving = false;
            else
                next = joinHost(current, existing);
        }
        current = next;
    }
    return current;
}

// A host path as text: each name decoded by the rule of the lists.
QString decodeHostPath(const QByteArray &path)
{
    if (textcodec::isValidUtf8(path.constData(), std::size_t(path.size())))
        return QString::fromUtf8(path);
    QStringList names;
    for (const QByteArray &name : path.split('/'))
        names.append(textcodec::decodeLine(name));
    return names.join(u'/');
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

QByteArray PathMapping::toHostBytes(const QString &archivePath) const
{
    return toHostBytes(archivePath, roots());
}

PathMapping::Roots PathMapping::roots() const
{
    Roots roots;
    for (const Drive &drive : drives_.drives()) {
        const QChar letter = drive.letter.toUpper();
        if (!roots.contains(letter))
            roots.insert(letter, QFile::encodeName(cleanRoot(drive.hostRoot)));
    }
    return roots;
}

QByteArray PathMapping::toHostBytes(const QString &archivePath, const Roots &roots, bool lookOnDisk)
{
    const std::optional<ArchivePath> parsed = parseArchivePath(archivePath);
    if (!parsed)
        return {};
    const QByteArray root = roots.value(parsed->letter);
    if (root.isEmpty())
        return {};
    QByteArray exact = root;
    for (const QString &component : parsed->components)
        exact = joinHost(exact, QFile::encodeName(component));
    if (!lookOnDisk || parsed->components.isEmpty() || entryExists(exact))
        return exact;
    return resolveOnDisk(root, parsed->components);
}

QString PathMapping::toHost(const QString &archivePath) const
{
    return decodeHostPath(toHostBytes(archivePath));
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
