/*
 * Turns the kind and number typed on the command line into a collection, judging the words alone:
 * a well-formed number may still name nothing in the archive. chosenCollection passes numbered
 * kinds through rememberedRow, so both take the same numbers.
 */
#include "tools/cli/Collections.h"

#include "store/CollectionKind.h"
#include "tools/cli/Cli.h"

#include <algorithm>

namespace cli {

bool autoScanFor(const Archive &archive, const collections::RememberedRow &row)
{
    return row.kind == kindWord(CollectionKind::Folder) && collections::readAutoScan(archive);
}

namespace {

// A number as the list's "N." column shows it: decimal digits with no sign, no
// blank and no leading zero.
bool isListNumber(const QString &text)
{
    // The empty text needs its own test, since all_of is true of no characters. "0" passes, "07"
    // does not.
    if (text.isEmpty() || (text.size() > 1 && text[0] == u'0'))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

collections::RememberedRow rememberedRow(const QString &kind, const QString &number)
{
    const std::optional<CollectionKind> known = kindFromWord(kind);
    if (!known || *known == CollectionKind::File)
        throw UsageError();
    if (*known == CollectionKind::Folder ? number != QLatin1String("#") : !isListNumber(number))
        throw UsageError();
    return collections::RememberedRow{number, kind, QString(), QString(), std::nullopt};
}

ChosenCollection chosenCollection(const QStringList &rest)
{
    if (rest.size() == 2 && rest[1] == QLatin1String("single"))
        return {CollectionKind::File};
    if (rest.size() == 2 && rest[1] == QLatin1String("auto"))
        return {CollectionKind::Folder};
    // The size is tested first, so rest[1] exists when it is read. The folder's word is refused
    // here because "auto" names it.
    if (rest.size() != 3 || rest[1] == kindWord(CollectionKind::Folder))
        throw UsageError();
    const collections::RememberedRow row = rememberedRow(rest[1], rest[2]);
    // The kind is surely known here: rememberedRow has thrown otherwise.
    return {*kindFromWord(row.kind), row.number.toInt()};
}

QString noCollection(const collections::RememberedRow &row)
{
    if (row.kind == kindWord(CollectionKind::Folder))
        return QStringLiteral("L'archivio non ha una cartella ad analisi automatica attiva: nulla è cambiato.");
    return QStringLiteral("Nessuna collezione %1 con il numero \"%2\" nell'archivio: nulla è cambiato.")
        .arg(row.kind, row.number);
}

} // namespace cli
