#pragma once

#include "platform/Dialogs.h"
#include "store/CollectionKind.h"

#include <QChar>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Catalogue;
class PathMapping;

// The lists a user takes out of the archive: search results and collections,
// as text with tabs, CSV, an M3U8 playlist or a page to print.
namespace exporting {

enum class Format {
    Tsv,
    Csv,
    M3u8,
    Html
};

// "tsv", "csv", "m3u8" or "html"; nothing for any other name.
std::optional<Format> formatNamed(const QString &name);
// The save dialog's filters, one per format in the order above.
QList<FileFilter> fileFilters();
// The format of a file name by its extension, or nothing.
std::optional<Format> formatOfFile(const QString &fileName);

// One song as the results list shows it, as UTF-8.
struct Row {
    std::string_view kind;
    std::string_view title;
    std::string_view path;
};

// The song's path on this machine, or nothing when it has none there.
using HostPathOf = std::function<std::optional<QByteArray>(std::string_view storedPath)>;

// The rows of a catalogue's songs; each collection's kind and title are made
// UTF-8 once.
class CatalogueRows {
public:
    explicit CatalogueRows(const Catalogue &catalogue);
    Row row(std::size_t song) const;

private:
    const Catalogue &catalogue_;
    mutable std::vector<std::optional<std::pair<QByteArray, QByteArray>>> collections_;
};

// The path a copy finds a song by on this machine: a stored path holding
// ":\" as it is, any other on the disc in `drive` (none: no path), through
// the drive table.
HostPathOf hostPathsOn(const PathMapping &mapping, QChar drive);

// What is said of the rows as a whole.
struct Listing {
    QString heading; // the page's title: what was searched, or the collection
    QString summary; // the last line of the text and of the page
    HostPathOf hostPath;
};

// The title of a collection's list: "CD 3: title", "Playlist 2: title",
// "Singole canzoni" or "[cartella] title"; and its last line, "N canzoni".
QString collectionHeading(CollectionKind kind, int number, const QString &title);
QString songCount(std::size_t songs);
// A file name (without folder and extension) that every file system takes,
// FAT and NTFS too, made from `title`: a run of characters they refuse
// (\ / : * ? " < > | and the control characters) becomes "-", or " - " where
// a blank stands beside it ("CD 1: Rock" is "CD 1 - Rock"), and none at the
// ends; no blanks or dots at the end, no device name (CON, NUL, COM1...), at
// most 200 bytes of UTF-8. "Senza titolo" when nothing is left.
QString safeFileName(const QString &title);
// The songs of a catalogue (a collection's): its lines that are songs
// (listfile::isSong), as a collection's export lists them.
std::vector<std::uint32_t> songsOf(const Catalogue &catalogue);

// A field with its control characters written as the command line writes
// them: TAB, CR, LF and ESC as "\t", "\r", "\n" and "\e", the other C0
// controls and DEL as "\xHH".
void appendEscaped(std::string &out, std::string_view field);

// Writes the rows one by one into a buffer that `drain` empties whenever it
// holds more than a megabyte, and at the end.
class Writer {
public:
    Writer(Format format, Listing listing, std::function<void(std::string &)> drain);
    void add(const Row &row);
    // The listing's last line, when it is known only once the rows are written.
    void setSummary(const QString &summary) { listing_.summary = summary; }
    void finish();
    // The M3U8 songs left out, having no path on this machine.
    std::size_t leftOut() const { return leftOut_; }

private:
    void begin();
    void addTsv(const Row &row);
    void addCsv(const Row &row);
    void addM3u8(const Row &row);
    void addHtml(const Row &row);
    void drainIfFull();

    Format format_;
    Listing listing_;
    std::function<void(std::string &)> drain_;
    std::string out_;
    std::size_t leftOut_ = 0;
};

} // namespace exporting
