/*
 * Carries a disc's songs from the drive to a stored collection. The caller holds the path list
 * between the steps: scanDisc fills it, cleanCd cuts it in place, cdImportProblem judges its size
 * and the title, and importCd stores it. importCd repeats neither the cut nor the check, so both
 * must come before it.
 */
#include "importers/DiscImport.h"

#include "importers/NewCollection.h"
#include "platform/FindFile.h"
#include "store/ListFile.h"

namespace importers {

QString noCdDriveMessage()
{
    return QStringLiteral("Nessun lettore CD o immagine di disco trovato. "
                          "Inserisci un disco o monta un'immagine e riprova.");
}

QStringList scanDisc(const PathMapping &mapping, QChar letter, const QStringList &patterns)
{
    return findFilesByPatterns(mapping, letter.toLower() + QStringLiteral(":\\"), patterns, true);
}

void cleanCd(QStringList &paths)
{
    for (QString &path : paths) {
        // The size test comes first so that a shorter path is not indexed past its end. isLetter
        // also accepts letters beyond ASCII, hence the 0x80 limit. "d:\a\b.mp3" becomes "a\b.mp3".
        const bool drivePart =
            path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 0x80 && path[1] == u':' && path[2] == u'\\';
        if (drivePart)
            path.remove(0, 3);
    }
}

QString cdImportProblem(qsizetype foundCount, const QString &title)
{
    if (foundCount == 0)
        return QStringLiteral("Non ci sono canzoni in questo CD. Inserisci nuovamente il supporto nel lettore "
                              "o premi il pulsante Aggiorna.");
    if (title.isEmpty())
        return QStringLiteral("Imposta un titolo per questo CD di canzoni.");
    return {};
}

int importCd(Archive &archive, const QStringList &found, const QString &title, bool inStatistics,
             const std::vector<SongTags> *tags)
{
    // The flag is turned round here, as storeCollection asks whether to exclude.
    return storeCollection(archive, CollectionKind::Cd, listfile::format(found), title, !inStatistics, tags);
}

} // namespace importers
