#include "importers/DiscCompare.h"

#include "catalogue/ArchiveLoad.h"
#include "catalogue/Catalogue.h"
#include "store/Archive.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

namespace importers {

namespace {

std::string folded(std::string_view path)
{
    std::string key(path);
    for (char &c : key) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    return key;
}

bool better(const DiscMatch &a, const DiscMatch &b)
{
    if (a.both != b.both)
        return a.both > b.both;
    const std::size_t aDiff = a.onlyDisc + a.onlyCollection;
    const std::size_t bDiff = b.onlyDisc + b.onlyCollection;
    if (aDiff != bDiff)
        return aDiff < bDiff;
    return a.number < b.number;
}

} // namespace

const DiscMatch *DiscComparison::sameAs() const
{
    const auto same = std::find_if(matches.begin(), matches.end(), [](const DiscMatch &m) { return m.same(); });
    return same == matches.end() ? nullptr : &*same;
}

QString DiscComparison::verdict() const
{
    if (discSongs == 0)
        return QStringLiteral("Nel disco non ci sono canzoni.");
    if (const DiscMatch *same = sameAs())
        return QStringLiteral("Il disco è già nell'archivio come CD %1 (\"%2\").").arg(same->number).arg(same->title);
    if (!matches.empty()) {
        const DiscMatch &best = matches.front();
        return QStringLiteral("Il disco somiglia al CD %1 (\"%2\"): %3 canzoni su %4 in comune.")
            .arg(best.number)
            .arg(best.title)
            .arg(best.both)
            .arg(discSongs);
    }
    return QStringLiteral("Il disco non è nell'archivio.");
}

DiscComparison compareDisc(const Archive &archive, const QStringList &discPaths)
{
    DiscComparison result;
    std::unordered_set<std::string> disc; // folded

    for (const QString &path : discPaths) {
        const QByteArray utf8 = path.toUtf8();
        disc.insert(folded(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
    }
    result.discSongs = disc.size();
    if (disc.empty())
        return result;

    Catalogue cds;
    ArchiveSettings settings;
    {
        const ArchiveLock reading(archive, IHostLock::Mode::Shared);
        readArchiveSettings(archive, settings);
        loadCollections(archive, settings, CollectionKind::Cd, cds);
    }
    std::unordered_set<std::string> seen; // of the collection being counted: a path listed twice counts once
    std::size_t song = 0;
    for (std::size_t c = 0; c < cds.collectionCount(); ++c) {
        DiscMatch match;
        seen.clear();
        std::string key;
        for (; song < cds.allCount() && cds.collectionOf(song) == c; ++song) {
            key = folded(cds.pathBytes(song));
            if (!seen.insert(key).second)
                continue;
            const auto onDisc = disc.find(key);
            if (onDisc != disc.end())
                ++match.both;
            else
                ++match.onlyCollection;
        }
        if (match.both == 0)
            continue;
        match.number = int(c) + 1;
        match.title = settings.cdTitles[qsizetype(c)];
        match.onlyDisc = result.discSongs - match.both;
        result.matches.push_back(match);
    }
    std::sort(result.matches.begin(), result.matches.end(), better);
    return result;
}

QString alreadyImportedQuestion(const DiscMatch &match)
{
    return QStringLiteral("Questo disco è già nell'archivio come CD %1 (\"%2\"). Vuoi importarlo di nuovo?")
        .arg(match.number)
        .arg(match.title);
}

} // namespace importers
