#include "platform/ShellTarget.h"

#include "platform/Http.h"
#include "platform/PathMapping.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

bool hasDriveLetter(const QString &target)
{
    return target.size() >= 2 && target[1] == u':' && target[0].isLetter() && target[0].unicode() < 128;
}

// "http://...", "https://...", "mailto:...": a scheme of two letters or more,
// so that a drive letter never reads as one.
bool isWebAddress(const QString &target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

QUrl fileUrl(const PathMapping &paths, const QString &path)
{
    if (hasDriveLetter(path)) {
        // The name's bytes as they are on disk, so that a file named in
        // Windows-1252 is found by the program that opens it.
        const QByteArray host = paths.toHostBytes(path);
        return host.isEmpty() ? QUrl() : QUrl::fromEncoded("file://" + host.toPercentEncoding("/"));
    }
    if (path.startsWith(u'/'))
        return QUrl::fromLocalFile(path);
    QString relative = path;
    relative.replace(u'\\', u'/');
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(relative));
}

} // namespace

QUrl shellTargetUrl(const PathMapping &paths, const QString &target)
{
    static const QString editor = QStringLiteral("notepad ");
    if (target.startsWith(editor, Qt::CaseInsensitive))
        return fileUrl(paths, target.mid(editor.size()));
    if (isWebAddress(target))
        return QUrl(target);
    if (target.isEmpty())
        return {};
    return fileUrl(paths, target);
}

std::optional<ProgramCommand> webAddressCommand(const QString &target, const QString &opener)
{
    if (!isHttpAddress(QUrl(target)))
        return std::nullopt;
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return std::nullopt;
    return ProgramCommand{program, {target}};
}
