#include "importers/DiscCompare.h"

#include "catalogue/ArchiveLoad.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FoldedHash.h"
#include "store/Archive.h"
#include "store/ListFile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace importers {

namespace {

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

namespace {

constexpr folded::Slashes kSlashes = folded::Slashes::Apart;

// The disc's different paths (A to Z folded), found by hash.
class DiscPaths {
public:
    explicit DiscPaths(const QStringList &paths)
    {
        std::size_t size = 16;
        while (size < 2 * std::size_t(paths.size()))
            size *= 2;
        slots_.assign(size, 0);
        for (const QString &path : paths) {
            QByteArray utf8 = path.toUtf8();
            const std::string_view text(utf8.constData(), std::size_t(utf8.size()));
            const std::uint64_t hash = folded::hash(text, kSlashes);
            std::uint32_t &slot = slots_[probe(text, hash)];
            if (slot == 0) {
                paths_.push_back(std::move(utf8));
                hashes_.push_back(hash);
                slot = std::uint32_t(paths_.size());
            }
        }
    }

    std::size_t size() const { return paths_.size(); }

    // The path's number, from 1, or 0 when the disc does not hold it.
    std::uint32_t find(std::string_view text) const { return slots_[probe(text, folded::hash(text, kSlashes))]; }

private:
    // The slot that holds the text, or the empty one where it would go.
    std::size_t probe(std::string_view text, std::uint64_t hash) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = slots_[at];
            if (slot == 0)
                return at;
            const QByteArray &path = paths_[slot - 1];
            if (hashes_[slot - 1] == hash
                && folded::equal(text, std::string_view(path.constData(), std::size_t(path.size())), kSlashes))
                return at;
        }
    }

    std::vector<QByteArray> paths_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> slots_;
};

// The different texts among `songs`, sorted by hash: equal neighbours by hash
// are compared as texts.
std::size_t countDifferent(std::vector<std::pair<std::uint64_t, std::string_view>> &songs)
{
    std::sort(songs.begin(), songs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::size_t different = 0;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        bool seen = false;
        for (std::size_t k = i; k > 0 && songs[k - 1].first == songs[i].first && !seen; --k)
            seen = folded::equal(songs[k - 1].second, songs[i].second, kSlashes);
        different += !seen;
    }
    return different;
}

} // namespace

namespace {

// The CD collections of the archive, read at one moment.
struct CdCollections {
    Catalogue cds;
    ArchiveSettings settings;
    std::vector<std::size_t> starts; // where each CD's songs begin, and the end

    explicit CdCollections(const Archive &archive)
    {
        readArchive(archive, [&] {
            cds.clear();
            readArchiveSettings(archive, settings);
            loadCollections(archive, settings, CollectionKind::Cd, cds);
        });
        starts.assign(cds.collectionCount() + 1, cds.allCount());
        for (std::size_t c = 0; c < cds.collectionCount(); ++c)
            starts[c] = cds.firstSongOf(c);
    }
};

DiscComparison compareWith(const CdCollections &read, const QStringList &discPaths)
{
    DiscComparison result;
    const DiscPaths disc(discPaths);
    result.discSongs = disc.size();
    if (disc.size() == 0)
        return result;
    const Catalogue &cds = read.cds;
    const std::vector<std::size_t> &starts = read.starts;

    std::vector<DiscMatch> all(cds.collectionCount());
    folded::inParts(all.size(), 64, [&](std::size_t from, std::size_t to) {
        // The last CD that found each disc path: a path a CD lists twice counts once.
        std::vector<std::uint32_t> seenBy(disc.size() + 1, 0);
        std::vector<std::pair<std::uint64_t, std::string_view>> notOnDisc;
        for (std::size_t c = from; c < to; ++c) {
            DiscMatch &match = all[c];
            notOnDisc.clear();
            for (std::size_t song = starts[c]; song < starts[c + 1]; ++song) {
                const std::string_view path = cds.pathBytes(song);
                if (!listfile::isSong(path))
                    continue;
                const std::uint32_t found = disc.find(path);
                if (found == 0)
                    notOnDisc.emplace_back(folded::hash(path, kSlashes), path);
                else if (seenBy[found] != c + 1) {
                    seenBy[found] = std::uint32_t(c + 1);
                    ++match.both;
                }
            }
            if (match.both == 0)
                continue;
            match.number = int(c) + 1;
            match.title = read.settings.cdTitles[qsizetype(c)];
            match.onlyDisc = disc.size() - match.both;
            match.onlyCollection = countDifferent(notOnDisc);
        }
    });
    for (DiscMatch &match : all) {
        if (match.both > 0)
            result.matches.push_back(std::move(match));
    }
    std::sort(result.matches.begin(), result.matches.end(), better);
    return result;
}

} // namespace

DiscComparison compareDisc(const Archive &archive, const QStringList &discPaths)
{
    if (discPaths.isEmpty())
        return {};
    return compareWith(CdCollections(archive), discPaths);
}

std::vector<DiscComparison> compareDiscs(const Archive &archive, std::size_t discs,
                                         const std::function<QStringList(std::size_t)> &disc,
                                         QStringList *cdTitles)
{
    const CdCollections read(archive);
    if (cdTitles)
        *cdTitles = read.settings.cdTitles;
    std::vector<DiscComparison> results(discs);
    if (read.cds.collectionCount() == 0)
        return results;
    for (std::size_t i = 0; i < discs; ++i)
        results[i] = compareWith(read, disc(i));
    return results;
}

QString alreadyImportedQuestion(const DiscMatch &match)
{
    return QStringLiteral("Questo disco è già nell'archivio come CD %1 (\"%2\"). Vuoi importarlo di nuovo?")
        .arg(match.number)
        .arg(match.title);
}

} // namespace importers
