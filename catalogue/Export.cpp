/*
 * Turns rows of kind, title and path into tab-separated text, CSV, an M3U8 playlist or an HTML
 * page, and supplies the names, headings and file names that go with them. A Writer puts the
 * format's head into its buffer when made, takes the rows one by one through add, and must be
 * closed with finish, which writes the tail and hands over what is left. CatalogueRows makes the
 * rows from a catalogue, and hostPathsOn makes the function that playlists use to find each song
 * on this machine. Each format has its own way of keeping a field from breaking the layout.
 */
#include "catalogue/Export.h"

#include "store/ListFile.h"

#include "catalogue/Catalogue.h"
#include "catalogue/SongCopy.h"
#include "platform/PathMapping.h"
#include "store/CollectionKind.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace exporting {

namespace {

// The bytes a field may not hold as themselves: the C0 controls and DEL. A
// byte of a UTF-8 sequence of more than one byte is never one of them.
bool isControl(unsigned char c)
{
    return (c < 0x20) | (c == 0x7f);
}

bool holdsControl(std::string_view field)
{
    // Without an early exit or a branch the loop compiles to vector code, a
    // scan as fast as memchr's; fields are short.
    unsigned char found = 0;
    for (const char c : field)
        found |= isControl(static_cast<unsigned char>(c));
    return found != 0;
}

std::string_view view(const QByteArray &bytes)
{
    // The view owns nothing. Over a temporary such as toUtf8() it lasts only to the end of the
    // full expression, so it may be passed to a call but not kept.
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// Whether a CSV field must be quoted: it holds a comma, a quote or a line
// end. One pass with no early exit, which compiles to vector code.
bool needsQuotes(std::string_view field)
{
    bool found = false;
    for (const char c : field)
        found |= (c == ',') | (c == '"') | (c == '\r') | (c == '\n');
    return found;
}

void appendCsvField(std::string &out, std::string_view field)
{
    if (!needsQuotes(field)) {
        out.append(field);
        return;
    }
    // An inner quote is doubled: a "b" is written as "a ""b""". Line ends stay as they are inside
    // the quotes.
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendHtmlText(std::string &out, std::string_view text)
{
    std::string escaped;
    // Controls are escaped first, so they show as visible text such as \t; those escapes hold no
    // character that the loop below replaces.
    appendEscaped(escaped, text);
    for (const char c : escaped) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// A playlist's line ends its entry: every control becomes a blank.
void appendOneLine(std::string &out, std::string_view text)
{
    for (const char c : text)
        out += isControl(static_cast<unsigned char>(c)) ? ' ' : c;
}

std::string_view fileNameOf(std::string_view path)
{
    // The colon counts as a separator too, so "C:song.mp3" gives "song.mp3".
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

std::optional<Format> formatNamed(const QString &name)
{
    if (name == QLatin1String("tsv"))
        return Format::Tsv;
    if (name == QLatin1String("csv"))
        return Format::Csv;
    if (name == QLatin1String("m3u8"))
        return Format::M3u8;
    if (name == QLatin1String("html"))
        return Format::Html;
    return std::nullopt;
}

QList<FileFilter> fileFilters()
{
    return {{QStringLiteral("Testo con tabulazioni (*.tsv)"), QStringLiteral("*.tsv")},
            {QStringLiteral("Foglio di calcolo CSV (*.csv)"), QStringLiteral("*.csv")},
            {QStringLiteral("Playlist M3U8 (*.m3u8)"), QStringLiteral("*.m3u8")},
            {QStringLiteral("Pagina da stampare HTML (*.html)"), QStringLiteral("*.html")}};
}

std::optional<Format> formatOfFile(const QString &fileName)
{
    // Only the part after the last dot counts, in any case: "list.old.CSV" is CSV. The lower case
    // is needed because formatNamed compares exactly.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("htm"))
        return Format::Html;
    return formatNamed(suffix);
}

QString collectionHeading(CollectionKind kind, int number, const QString &title)
{
    switch (kind) {
    case CollectionKind::File:
        return QStringLiteral("Singole canzoni");
    case CollectionKind::Folder:
        return kindWord(kind) + QLatin1Char(' ') + title;
    default:
        // The title goes in last, so that a "%1" inside it is not taken for a place to fill.
        return QStringLiteral("%1 %2: %3").arg(kindWord(kind)).arg(number).arg(title);
    }
}

std::vector<std::uint32_t> songsOf(const Catalogue &catalogue)
{
    std::vector<std::uint32_t> songs;
    // Room for every line, an upper bound, since lines that are no songs are skipped. The numbers
    // kept are those of the catalogue, fit for CatalogueRows::row.
    songs.reserve(catalogue.allCount());
    for (std::size_t song = 0; song < catalogue.allCount(); ++song) {
        if (listfile::isSong(catalogue.pathBytes(song)))
            songs.push_back(std::uint32_t(song));
    }
    return songs;
}

QString songCount(std::size_t songs)
{
    return QStringLiteral("%1 canzoni").arg(songs);
}

namespace {

bool refusedInFileName(QChar c)
{
    const char16_t u = c.unicode();
    // Besides the C0 controls and DEL this refuses the C1 controls, 0x80 to 0x9f, which isControl
    // leaves alone because it looks at UTF-8 bytes.
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || QStringView(u"\\/:*?\"<>|").contains(c);
}

// The names Windows keeps for its devices, whatever their extension.
bool isDeviceName(const QString &name)
{
    // The name must be the device's alone or be followed by a dot: "con.mix" matches, "Console"
    // does not.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

void chopBlanksAndDots(QString &name)
{
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'.'))
        name.chop(1);
}

} // namespace

QString safeFileName(const QString &title)
{
    QStringView rest(title);
    // A mixed tail goes as a whole: "A.?." becomes "A". The final chop alone would leave "A.-",
    // since the dash would shield the first dot.
    while (!rest.isEmpty() && (refusedInFileName(rest.back()) || rest.back() == u' ' || rest.back() == u'.'))
        rest.chop(1);
    QString name;
    bool refused = false; // refused characters since the last one kept
    bool blank = false;   // blanks since the last one kept
    for (const QChar c : rest) {
        if (refusedInFileName(c)) {
            refused = true;
        } else if (c == u' ') {
            blank = true;
        } else {
            // A separator is written only once a character to keep follows it, which leaves none
            // at either end. "AC/DC" becomes "AC-DC", "1: Rock" becomes "1 - Rock", and several
            // blanks in a row become one.
            if (refused && !name.isEmpty())
                name += blank ? QStringLiteral(" - ") : QStringLiteral("-");
            else if (blank && !name.isEmpty())
                name += u' ';
            refused = blank = false;
            name += c;
        }
    }
    if (isDeviceName(name)) {
        // The underscore must stand before the first dot, as the extension does not stop Windows
        // from seeing the device: "CON.mix" becomes "CON_.mix".
        const qsizetype dot = name.indexOf(u'.');
        name.insert(dot < 0 ? name.size() : dot, u'_');
    }
    // The limit is in UTF-8 bytes but chop counts UTF-16 units, so a character outside the basic
    // plane loses both its surrogates at once rather than being cut in half.
    while (name.toUtf8().size() > 200)
        name.chop(name.size() > 1 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    // The cut to length may have laid bare a blank or a dot at the end.
    chopBlanksAndDots(name);
    return name.isEmpty() ? QStringLiteral("Senza titolo") : name;
}

void appendEscaped(std::string &out, std::string_view field)
{
    // Fields without controls are copied in one piece.
    if (!holdsControl(field)) {
        out.append(field);
        return;
    }
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (!isControl(byte)) {
            out += c;
            continue;
        }
        switch (byte) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case 0x1b:
            out += "\\e";
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            // Always two digits, the high half first: 0x01 gives "\x01" and 0x7f gives "\x7f".
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        }
        }
    }
}

CatalogueRows::CatalogueRows(const Catalogue &catalogue)
    : catalogue_(catalogue)
    , collections_(catalogue.collectionCount())
{
}

Row CatalogueRows::row(std::size_t song) const
{
    // One slot per collection, filled by the first of its songs asked for. The vector keeps its
    // size, so the views returned stay valid while this object lives and is not assigned to. The
    // method writes here although it is const, so two threads must not share one object without a
    // lock.
    std::optional<std::pair<QByteArray, QByteArray>> &texts = collections_[catalogue_.collectionOf(song)];
    if (!texts)
        texts.emplace(kindWord(catalogue_.kind(song)).toUtf8(), catalogue_.title(song).toUtf8());
    return Row{view(texts->first), view(texts->second), catalogue_.pathBytes(song)};
}

HostPathOf hostPathsOn(const PathMapping &mapping, QChar drive)
{
    const QString entry = drive.isNull() ? QString() : QString(drive) + QLatin1Char(':');
    // The mapping is held by reference and must outlive the function returned; the drive's text is
    // copied into it.
    return [&mapping, entry](std::string_view storedPath) -> std::optional<QByteArray> {
        const QString stored = QString::fromUtf8(storedPath.data(), qsizetype(storedPath.size()));
        const QString source = songcopy::sourcePath(stored, entry);
        // Without ":\" there is no drive for the table to map, and the song counts as having no
        // path here.
        if (!source.contains(QLatin1String(":\\")))
            return std::nullopt;
        const QString host = mapping.toHost(source);
        if (host.isEmpty())
            return std::nullopt;
        return host.toUtf8();
    };
}

Writer::Writer(Format format, Listing listing, std::function<void(std::string &)> drain)
    : format_(format)
    , listing_(std::move(listing))
    , drain_(std::move(drain))
{
    // The head is written now, so the heading must be in the listing already; only the summary can
    // still change. A listing without rows still gets its head.
    begin();
}

void Writer::begin()
{
    switch (format_) {
    case Format::Tsv:
        break;
    case Format::Csv:
        out_ += "Posizione,Titolo,Canzone\r\n";
        break;
    case Format::M3u8:
        out_ += "#EXTM3U\n";
        break;
    case Format::Html:
        out_ += "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
        appendHtmlText(out_, view(listing_.heading.toUtf8()));
        // The table head is a header group so that browsers can repeat it on each printed page,
        // and a row is kept from being split between two pages.
        out_ += "</title>\n<style>\n"
                "body { font-family: sans-serif; font-size: 10pt; }\n"
                "table { border-collapse: collapse; width: 100%; }\n"
                "th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; vertical-align: top; }\n"
                "th { background: #e8e8e8; }\n"
                "thead { display: table-header-group; }\n"
                "tr { page-break-inside: avoid; }\n"
                "</style>\n</head>\n<body>\n<h1>";
        appendHtmlText(out_, view(listing_.heading.toUtf8()));
        out_ += "</h1>\n<table>\n<thead><tr><th>Posizione</th><th>Titolo</th><th>Canzone</th></tr></thead>\n<tbody>\n";
        break;
    }
}

void Writer::add(const Row &row)
{
    switch (format_) {
    case Format::Tsv:
        addTsv(row);
        break;
    case Format::Csv:
        addCsv(row);
        break;
    case Format::M3u8:
        addM3u8(row);
        break;
    case Format::Html:
        addHtml(row);
        break;
    }
    // Checked only after a whole row, so a piece handed to the drain never ends within one.
    drainIfFull();
}

void Writer::addTsv(const Row &row)
{
    // With tabs and line ends escaped, every row stays one line of exactly three fields.
    appendEscaped(out_, row.kind);
    out_ += '\t';
    appendEscaped(out_, row.title);
    out_ += '\t';
    appendEscaped(out_, row.path);
    out_ += '\n';
}

void Writer::addCsv(const Row &row)
{
    // Unlike the tab-separated text, CSV keeps control characters as they are and relies on
    // quoting.
    appendCsvField(out_, row.kind);
    out_ += ',';
    appendCsvField(out_, row.title);
    out_ += ',';
    appendCsvField(out_, row.path);
    out_ += "\r\n";
}

void Writer::addM3u8(const Row &row)
{
    // A listing without a path function is allowed: the songs are then all left out and counted.
    const std::optional<QByteArray> host = listing_.hostPath ? listing_.hostPath(row.path) : std::nullopt;
    if (!host || host->isEmpty()) {
        ++leftOut_;
        return;
    }
    out_ += "#EXTINF:-1,";
    // A song without a title is listed by the file name of its stored path.
    appendOneLine(out_, row.title.empty() ? fileNameOf(row.path) : row.title);
    out_ += '\n';
    appendOneLine(out_, view(*host));
    out_ += '\n';
}

void Writer::addHtml(const Row &row)
{
    out_ += "<tr><td>";
    appendHtmlText(out_, row.kind);
    out_ += "</td><td>";
    appendHtmlText(out_, row.title);
    out_ += "</td><td>";
    appendHtmlText(out_, row.path);
    out_ += "</td></tr>\n";
}

void Writer::finish()
{
    switch (format_) {
    case Format::Tsv:
        // The summary is a line without tabs, after the last row. CSV and M3U8 have no place for
        // one, so setSummary changes nothing there.
        appendEscaped(out_, view(listing_.summary.toUtf8()));
        out_ += '\n';
        break;
    case Format::Csv:
    case Format::M3u8:
        break;
    case Format::Html:
        out_ += "</tbody>\n</table>\n<p>";
        appendHtmlText(out_, view(listing_.summary.toUtf8()));
        out_ += "</p>\n</body>\n</html>\n";
        break;
    }
    // Runs even when the buffer is empty, so the drain is called at least once. A second finish
    // would write the tail again.
    drain_(out_);
    out_.clear();
}

void Writer::drainIfFull()
{
    // The buffer may pass 1,048,576 bytes by the last row added. It is cleared here, so the drain
    // need not empty the string itself and may move from it.
    if (out_.size() > (1 << 20)) {
        drain_(out_);
        out_.clear();
    }
}

} // namespace exporting
