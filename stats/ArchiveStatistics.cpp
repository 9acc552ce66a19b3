#include "stats/ArchiveStatistics.h"

#include "catalogue/ArchiveLoad.h"
#include "catalogue/FoldedSearch.h"
#include "platform/HugePages.h"
#include "platform/TextCodec.h"
#include "store/ArchivePaths.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

#include <QFileInfo>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stats {

// ---- PathBlock ----

namespace {

// What one pass over a list file's bytes tells: how many LF bytes it holds,
// and whether every line ends in LF or CR LF (no lone CR, no NUL), so that
// its bytes can stand in the block as they are.
struct LineEnds {
    int newlines = 0;
    bool plain = true;
};

LineEnds scanLineEnds(const char *data, std::size_t size)
{
    LineEnds ends;
    std::size_t i = 0;
    unsigned carry = 0; // a CR at the end of the previous 16 bytes wants an LF first
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf)));
        const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr)));
        const unsigned nuls = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, nul)));
        const unsigned wantLf = ((crs << 1) | carry) & 0xFFFFu;
        if (nuls != 0 || (wantLf & ~lfs) != 0)
            ends.plain = false;
        carry = crs >> 15;
        ends.newlines += __builtin_popcount(lfs);
    }
#endif
    for (; i < size; ++i) {
        const char c = data[i];
        if (carry && c != '\n')
            ends.plain = false;
        carry = c == '\r';
        if (c == '\n')
            ++ends.newlines;
        else if (c == '\0')
            ends.plain = false;
    }
    if (carry)
        ends.plain = false;
    return ends;
}

} // namespace

int lineCount(const QByteArray &bytes)
{
    const LineEnds ends = scanLineEnds(bytes.constData(), std::size_t(bytes.size()));
    if (ends.plain)
        return ends.newlines + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1);
    int lines = 0;
    textcodec::forEachLine(bytes.constData(), std::size_t(bytes.size()), [&lines](const char *, std::size_t) { ++lines; });
    return lines;
}

void PathBlock::clear()
{
    bytes_.clear();
    count_ = 0;
    counted_.clear();
}

void PathBlock::reserve(std::size_t bytes)
{
    makeRoomOnHugePages(bytes_, bytes);
}

int PathBlock::appendListFile(const QByteArray &bytes)
{
    counted_.clear();
    const char *data = bytes.constData();
    const std::size_t size = std::size_t(bytes.size());
    const LineEnds ends = scanLineEnds(data, size);
    if (ends.plain) {
        // Lines ending in LF or CR LF, as the archive writes them: the bytes
        // as they are, a last line without its end given one.
        const bool unended = size > 0 && data[size - 1] != '\n';
        makeRoomOnHugePages(bytes_, size + (unended ? 1 : 0));
        bytes_.append(data, size);
        if (unended)
            bytes_.push_back('\n');
        const int added = ends.newlines + (unended ? 1 : 0);
        count_ += added;
        return added;
    }
    const int before = count_;
    textcodec::forEachLine(data, size, [this](const char *line, std::size_t length) {
        makeRoomOnHugePages(bytes_, length + 1);
        bytes_.append(line, length);
        bytes_.push_back('\n');
        ++count_;
    });
    return count_ - before;
}

template <typename Fn>
void PathBlock::forEachPath(Fn &&fn) const
{
    std::size_t start = 0;
    for (int i = 0; i < count_; ++i) {
        const std::size_t end = bytes_.find('\n', start);
        std::size_t length = end - start;
        if (length > 0 && bytes_[end - 1] == '\r')
            --length;
        fn(bytes_.data() + start, length);
        start = end + 1;
    }
}

int PathBlock::countContaining(const QString &text) const
{
    if (text.isEmpty())
        return count_;
    const auto known = counted_.constFind(text);
    if (known != counted_.constEnd())
        return *known;
    const QByteArray needle = textcodec::encode(text);
    int found = 0;
    // A path never holds a line end, so a text with one is in none.
    if (!needle.contains('\n') && !needle.contains('\r')) {
        const FoldedFinder finder(std::string_view(needle.constData(), std::size_t(needle.size())));
        if (textcodec::allAscii(needle.constData(), std::size_t(needle.size()))) {
            // ASCII bytes mean the same in UTF-8 and in Windows-1252, and no
            // byte of a character beyond ASCII is one: the block as it is.
            const std::string_view block = bytes_;
            std::size_t from = 0;
            for (;;) {
                const std::size_t at = finder.find(block, from);
                if (at == std::string::npos)
                    break;
                ++found;
                // Each path counts once: go on after its line end.
                const void *end = std::memchr(block.data() + at, '\n', block.size() - at);
                from = std::size_t(static_cast<const char *>(end) - block.data()) + 1;
            }
        } else {
            std::string line;
            forEachPath([&](const char *data, std::size_t size) {
                line.clear();
                textcodec::appendLineAsUtf8(line, data, size);
                if (finder.find(line, 0) != std::string::npos)
                    ++found;
            });
        }
    }
    counted_.insert(text, found);
    return found;
}

QStringList PathBlock::toStringList() const
{
    QStringList paths;
    forEachPath([&paths](const char *data, std::size_t size) { paths.append(textcodec::decodeLine(data, size)); });
    return paths;
}

std::size_t PathBlock::memoryUsed() const
{
    return bytes_.capacity();
}

// ---- ArchiveStatistics ----

int ArchiveStatistics::countSongsWithExtension(const QString &pattern) const
{
    return countedSongs.countContaining(pattern.mid(1));
}

std::size_t ArchiveStatistics::memoryUsed() const
{
    std::size_t bytes = sizeof(*this) + countedSongs.memoryUsed();
    for (const QList<IncludedCollection> *list : {&includedCds, &includedPlaylists}) {
        bytes += std::size_t(list->capacity()) * sizeof(IncludedCollection);
        for (const IncludedCollection &c : *list)
            bytes += std::size_t(c.title.capacity()) * sizeof(QChar);
    }
    for (const QString &pattern : extensionPatterns)
        bytes += sizeof(QString) + std::size_t(pattern.capacity()) * sizeof(QChar);
    return bytes;
}

// ---- The load ----


namespace {

// The bytes the counted songs of the collections and single songs will take.
std::size_t countedFilesSize(const ArchivePaths &paths, const config::Exclusions &exclusions,
                             const ArchiveStatistics &s)
{
    // A byte a file for a last line without its end.
    qint64 total = s.cdCollections + s.playlistCollections + 1;
    for (const CollectionKind kind : {CollectionKind::Cd, CollectionKind::Playlist}) {
        const int count = kind == CollectionKind::Cd ? s.cdCollections : s.playlistCollections;
        for (int n = 1; n <= count; ++n) {
            if (!exclusions.contains(kind, n))
                total += QFileInfo(paths.collectionFile(kind, n)).size();
        }
    }
    if (s.hasSingleList)
        total += QFileInfo(paths.fileList()).size();
    return std::size_t(total);
}

// The collections of one kind: every line counts in the songs of its kind
// and in the songs read; those of an included collection are counted songs.
void addCollections(const ArchivePaths &paths, CollectionKind kind, const QStringList &titles,
                    const config::Exclusions &exclusions, ArchiveStatistics &s)
{
    const bool isCd = kind == CollectionKind::Cd;
    const int count = isCd ? s.cdCollections : s.playlistCollections;
    int &kindSongs = isCd ? s.cdSongs : s.playlistSongs;
    QList<IncludedCollection> &included = isCd ? s.includedCds : s.includedPlaylists;
    for (int n = 1; n <= count; ++n) {
        const QByteArray bytes = listfile::readBytes(paths.collectionFile(kind, n));
        int lines;
        if (exclusions.contains(kind, n)) {
            lines = lineCount(bytes);
        } else {
            lines = s.countedSongs.appendListFile(bytes);
            included.append(IncludedCollection{titles.value(n - 1), lines});
        }
        s.allSongCount += lines;
        kindSongs += lines;
    }
}

} // namespace

StatisticsInputs readInputs(const ArchivePaths &paths, ArchiveStatistics &s)
{
    StatisticsInputs inputs;
    s.cdCollections = 0;
    s.playlistCollections = 0;
    s.hasSingleList = 0;
    const SnapshotIni ini(paths.configFile());
    inputs.autoFolder = config::readAutoFolder(ini);
    inputs.playlistTitles = config::readTitles(ini, CollectionKind::Playlist);
    s.playlistCollections = int(inputs.playlistTitles.size());
    inputs.cdTitles = config::readTitles(ini, CollectionKind::Cd);
    s.cdCollections = int(inputs.cdTitles.size());
    if (config::readHasSingleSongs(ini)) {
        inputs.fileTitles = listfile::read(paths.fileTitles());
        s.hasSingleList = 1;
    }
    inputs.chartPreference = config::readChartPreference(ini);
    return inputs;
}

void clearSongFigures(ArchiveStatistics &s)
{
    s.countedSongs.clear();
    s.includedCds.clear();
    s.includedPlaylists.clear();
    s.allSongCount = 0;
    s.singleSongs = 0;
    s.cdSongs = 0;
    s.playlistSongs = 0;
}

void addAutoFolderSongs(const ArchivePaths &paths, const PathMapping &mapping, const config::AutoFolder &folder,
                        ArchiveStatistics &s)
{
    const QByteArray found = scanAutoFolder(paths, mapping, folder, s.extensionPatterns);
    s.countedSongs.reserve(std::size_t(found.size()));
    s.autoFolderSongs = s.countedSongs.appendListFile(found);
    s.allSongCount += s.autoFolderSongs;
}

void addCollectionSongs(const ArchivePaths &paths, const StatisticsInputs &inputs, ArchiveStatistics &s)
{
    const config::Exclusions exclusions = config::Exclusions::read(DirectIni(paths.configFile()));
    s.countedSongs.reserve(countedFilesSize(paths, exclusions, s));
    addCollections(paths, CollectionKind::Cd, inputs.cdTitles, exclusions, s);
    addCollections(paths, CollectionKind::Playlist, inputs.playlistTitles, exclusions, s);
    if (s.hasSingleList) {
        s.singleSongs = s.countedSongs.appendListFile(listfile::readBytes(paths.fileList()));
        s.allSongCount += s.singleSongs;
    }
}

void countExclusions(const ArchivePaths &paths, ArchiveStatistics &s)
{
    s.excludedSongs = 0;
    s.excludedCds = 0;
    s.excludedPlaylists = 0;
    const DirectIni ini(paths.configFile());
    for (const CollectionKind kind : {CollectionKind::Playlist, CollectionKind::Cd}) {
        const bool isCd = kind == CollectionKind::Cd;
        const int collections = isCd ? s.cdCollections : s.playlistCollections;
        for (const config::ExclusionEntry &entry : config::readExclusionEntries(ini, kind)) {
            // An entry that names no collection of the archive took no song
            // off the counts: nothing to give back, no file to read.
            const std::optional<int> number = config::excludedNumber(kind, entry);
            if (!number || *number > collections)
                continue;
            const int songs = lineCount(listfile::readBytes(paths.collectionFile(kind, *number)));
            (isCd ? s.excludedCds : s.excludedPlaylists) += 1;
            (isCd ? s.cdSongs : s.playlistSongs) -= songs;
            s.excludedSongs += songs;
        }
    }
}

namespace {

// "5", or "5 [7]" when some of the 7 are excluded.
QString collectionsText(int included, int all, int excluded)
{
    QString text = QString::number(included);
    if (excluded > 0)
        text += QStringLiteral(" [") + QString::number(all) + QLatin1Char(']');
    return text;
}

double average(int songs, int collections)
{
    return collections == 0 ? 0.0 : double(songs) / double(collections);
}

} // namespace

GeneralTexts computeGeneralFigures(ArchiveStatistics &s)
{
    const int includedCds = s.cdCollections - s.excludedCds;
    const int includedPlaylists = s.playlistCollections - s.excludedPlaylists;
    s.countedSongTotal = s.allSongCount - s.excludedSongs;
    s.averageSongsPerCd = average(s.cdSongs, includedCds);
    s.averageSongsPerPlaylist = average(s.playlistSongs, includedPlaylists);

    GeneralTexts texts;
    texts.ncdcanz = collectionsText(includedCds, s.cdCollections, s.excludedCds);
    texts.nplay = collectionsText(includedPlaylists, s.playlistCollections, s.excludedPlaylists);
    texts.mcd = averageText(s.averageSongsPerCd);
    texts.mplay = averageText(s.averageSongsPerPlaylist);
    texts.nfile = QString::number(s.hasSingleList);
    texts.laut = QString::number(s.autoFolderSongs);
    texts.ncanz = QString::number(s.countedSongTotal);
    return texts;
}

QString patternCountText(qsizetype patterns)
{
    return QStringLiteral("[ ") + QString::number(patterns) + QStringLiteral(" ]");
}

QString averageText(double average)
{
    return QString::number(average, 'f', 3);
}

QString extensionCountText(int songs, const QString &pattern)
{
    return QString::number(songs) + QStringLiteral(" canzoni per l' estensione *") + pattern.mid(1);
}

void loadStatistics(const ArchivePaths &paths, const PathMapping &mapping, StatisticsLoad &into)
{
    ArchiveStatistics &s = into.statistics;
    into.inputs = readInputs(paths, s);
    clearSongFigures(s);
    if (into.inputs.autoFolder.scan) {
        s.extensionPatterns = readPatterns(paths);
        into.lblest = patternCountText(s.extensionPatterns.size());
        addAutoFolderSongs(paths, mapping, into.inputs.autoFolder, s);
    }
    addCollectionSongs(paths, into.inputs, s);
    countExclusions(paths, s);
    s.extensionPatterns = readPatterns(paths);
    into.lblest = patternCountText(s.extensionPatterns.size());
    into.texts = computeGeneralFigures(s);
}

} // namespace stats
