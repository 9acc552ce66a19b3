/*
 * Edits a list of patterns in the caller's memory; only writePatterns reaches the archive. It does
 * not ask canApply itself, so the caller must do so first.
 */
#include "importers/Patterns.h"

#include "store/ArchiveConfig.h"
#include "store/Archive.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

namespace patterns {

QString promptStart()
{
    return QStringLiteral("(formato: *.tipoestensione)");
}

Addition addPattern(QStringList &list, const QString &text)
{
    // Made one line before the comparison, so that the duplicate test sees the text as it would be
    // added.
    const QString pattern = listfile::singleLine(text);
    if (list.contains(pattern))
        return Addition::AlreadyPresent;
    if (pattern == promptStart() || !pattern.startsWith(QLatin1String("*.")))
        return Addition::Refused;
    list.append(pattern);
    return Addition::Added;
}

bool removePattern(QStringList &list, int index)
{
    // An index equal to the size is refused too, as removeAt needs an existing item.
    if (index < 0 || index >= list.size())
        return false;
    list.removeAt(index);
    return true;
}

bool canApply(const QStringList &list)
{
    return !list.isEmpty();
}

void writePatterns(Archive &archive, const QStringList &list)
{
    editConfig(archive, [&list](SnapshotIni &ini) { config::writePatterns(ini, list); });
}

} // namespace patterns
