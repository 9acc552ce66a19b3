#pragma once

#include "platform/TagReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

// The catalog files of other catalogers, read into volumes (discs) whose songs
// are stored as a CD import stores a disc's: by their path on the disc.
//
//   csv        a table with a header row that names a volume column and a path
//              column (comma, semicolon, TAB or "|" between the fields, fields
//              in double quotes when they need them): Virtual Volumes View's
//              export ("Volume","Path","Name",...) among others
//   whereisit  WhereIsIt's XML report: <REPORT>, one <ITEM ItemType="File">
//              per file, with <NAME>, <EXT>, <PATH> (\folder\) and <DISK_NAME>
//   cdcat      CdCat's catalogue: gzip-compressed XML, <catalog>, <media
//              name=...>, nested <directory name=...>, <file name=...> and its
//              <mp3tag artist=... title=... album=... year=... tnum=...>
//   tab        plain lines "volume TAB path"
//
// Whatever the file holds, it is refused whole (ImportRefused, an Italian
// message) or read whole: nothing of a damaged file is taken.
namespace importers {

enum class CatalogFormat { Csv, WhereIsIt, CdCat, Tab };

struct CatalogFormatName {
    CatalogFormat format;
    QString name;  // on the command line: "csv"
    QString label; // in the window
};
// Every format, in the window's order.
const std::vector<CatalogFormatName> &catalogFormats();
std::optional<CatalogFormat> catalogFormatNamed(const QString &name);

// One volume of a catalog: its songs in the file's order.
struct CatalogVolume {
    QString name;
    // The list file's bytes: each song's path on the disc (no drive, folders
    // apart by backslashes, as a CD import stores them) and CR LF.
    QByteArray listBytes;
    std::size_t songs = 0;
    // One entry per song when the file gave any tag, otherwise none.
    std::vector<SongTags> tags;
    std::size_t files = 0; // the volume's files in the catalog, songs or not

    QStringList paths() const;
    bool hasTags() const { return !tags.empty(); }
};

// An expanded cdcat catalogue larger than this is refused: a small file that
// would inflate without end (a "gzip bomb") stops here.
constexpr std::size_t kMaxInflatedCatalog = std::size_t(1) << 30;

// The volumes of a catalog file's bytes, in the order the file first names
// them (a volume named twice gathers its songs in one), keeping only the
// files that match one of `patterns` ("*.mp3"). A volume whose files are no
// songs is kept, with no songs. Raises ImportRefused for a file that cannot
// be read whole.
std::vector<CatalogVolume> readCatalog(QByteArrayView bytes, CatalogFormat format, const QStringList &patterns,
                                       std::size_t maxInflated = kMaxInflatedCatalog);

// A gzip file's bytes expanded, at most `maxInflated` of them.
QByteArray gunzip(QByteArrayView bytes, std::size_t maxInflated);

} // namespace importers
