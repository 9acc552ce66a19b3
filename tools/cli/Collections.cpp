#include "tools/cli/Collections.h"

#include "store/CollectionKind.h"
#include "tools/cli/Cli.h"

namespace cli {

bool autoScanOn(const Archive &archive)
{
    return collections::readAutoScan(archive);
}

collections::RememberedRow rememberedRow(const QString &kind, const QString &number)
{
    const std::optional<CollectionKind> known = kindFromWord(kind);
    if (!known || *known == CollectionKind::File)
        throw UsageError();
    return collections::RememberedRow{number, kind, QString(), QString()};
}

QString noCollection(const collections::RememberedRow &row)
{
    if (row.kind == kindWord(CollectionKind::Folder))
        return QStringLiteral("L'archivio non ha una cartella ad analisi automatica attiva: nulla è cambiato.");
    return QStringLiteral("Nessuna collezione %1 con il numero \"%2\" nell'archivio: nulla è cambiato.")
        .arg(row.kind, row.number);
}

} // namespace cli
