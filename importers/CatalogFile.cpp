/*
 * Turns a disc catalog exported by another program into volumes, each with its song paths as list
 * file lines and, where the catalog gives them, the songs' tags. `readCatalog` expands a
 * compressed CdCat file, brings the text to UTF-8 and hands it to the reader of the chosen format.
 * Each reader passes volume, path and tags, file by file, to one VolumeBuilder, which cleans the
 * path, drops what is no song and groups the rest by volume. Whatever cannot be read with
 * certainty throws ImportRefused, so the caller gets the whole catalog or nothing.
 */
#include "importers/CatalogFile.h"

#include "importers/NewCollection.h"
#include "platform/AsciiFold.h"
#include "platform/FindFile.h"
#include "platform/TextCodec.h"
#include "store/ListFile.h"

#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>

namespace importers {

const std::vector<CatalogFormatName> &catalogFormats()
{
    // Built at the first call and kept, so the reference stays valid between calls.
    static const std::vector<CatalogFormatName> formats = {
        {CatalogFormat::Csv, QStringLiteral("csv"), QStringLiteral("Tabella CSV o TSV (Virtual Volumes View, ...)")},
        {CatalogFormat::WhereIsIt, QStringLiteral("whereisit"), QStringLiteral("Report XML di WhereIsIt")},
        {CatalogFormat::CdCat, QStringLiteral("cdcat"), QStringLiteral("Catalogo di CdCat (.hcf)")},
        {CatalogFormat::Tab, QStringLiteral("tab"), QStringLiteral("Righe \"volume TAB percorso\"")},
    };
    return formats;
}

std::optional<CatalogFormat> catalogFormatNamed(const QString &name)
{
    // The comparison is exact: "csv" is found, "CSV" is not.
    for (const CatalogFormatName &format : catalogFormats()) {
        if (format.name == name)
            return format.format;
    }
    return std::nullopt;
}

QStringList CatalogVolume::paths() const
{
    QStringList paths;
    paths.reserve(qsizetype(songs));
    textcodec::forEachLine(listBytes.constData(), std::size_t(listBytes.size()),
                           [&](const char *data, std::size_t size) {
                               paths.append(QString::fromUtf8(data, qsizetype(size)));
                           });
    return paths;
}

namespace {

// Callers count on this not returning: after a failed check they go on without a branch of their
// own, and the exception drops everything gathered so far.
[[noreturn]] void refuse(const QString &why)
{
    throw ImportRefused(why + QStringLiteral(" Il catalogo non è importato."));
}

// ---- Text ----------------------------------------------------------------

// The catalog's text as UTF-8: the bytes themselves when they are UTF-8
// already (no copy), converted otherwise.
struct Utf8Text {
    // `view` points either into `owned` or into the bytes given to `utf8Text`. Those bytes must
    // therefore outlive this struct, and `owned` must not be changed while `view` is in use.
    QByteArray owned;
    QByteArrayView view;
};

// Where the zero bytes of a text without its mark stand: every second byte
// zero is UTF-16 (little-endian when the zeros come second).
std::optional<QStringDecoder::Encoding> utf16WithoutMark(QByteArrayView bytes)
{
    // At most 4096 bytes are looked at, rounded down to whole pairs. Western text in UTF-16 has a
    // zero in nearly every pair, always on the same side: of 100 pairs at least 75 must have it
    // there and none on the other side. A single byte makes no pair and gives no answer.
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < sample; i += 2) {
        evenZeros += bytes[i] == '\0';
        oddZeros += bytes[i + 1] == '\0';
    }
    const qsizetype pairs = sample / 2;
    if (pairs == 0)
        return std::nullopt;
    if (oddZeros * 4 >= pairs * 3 && evenZeros == 0)
        return QStringDecoder::Utf16LE;
    if (evenZeros * 4 >= pairs * 3 && oddZeros == 0)
        return QStringDecoder::Utf16BE;
    return std::nullopt;
}

QString fromUtf16(QByteArrayView bytes, QStringDecoder::Encoding encoding)
{
    // Checked before decoding, so that a file cut in half a unit is reported as truncated and not
    // merely as invalid text.
    if (bytes.size() % 2 != 0)
        refuse(QStringLiteral("Il file UTF-16 finisce a metà di un carattere: è troncato."));
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        refuse(QStringLiteral("Il file non è un testo UTF-16 valido."));
    return text;
}

// Whether the bytes are UTF-8 but for a character cut at their very end.
bool cutUtf8(QByteArrayView bytes)
{
    // Walks back from the end over continuation bytes to the byte that begins the last character,
    // and asks whether all before it is valid. "caff" followed by a lone C3 stops at cut = 1 and
    // gives true; E2 82, two bytes of three, stops at cut = 2. A complete last character would
    // give true as well, so this is to be asked only of bytes that `isValidUtf8` has turned down.
    for (qsizetype cut = 1; cut <= 3 && cut < bytes.size(); ++cut) {
        const auto lead = static_cast<unsigned char>(bytes[bytes.size() - cut]);
        if ((lead & 0xC0) == 0x80)
            continue; // a continuation byte: look one further back
        const bool startsLonger = lead >= 0xC0;
        return startsLonger
            && textcodec::isValidUtf8(bytes.data(), std::size_t(bytes.size() - cut));
    }
    return false;
}

Utf8Text utf8Text(QByteArrayView bytes)
{
    Utf8Text text;
    // The order of the tests matters. A mark at the start decides first. Zero bytes come next,
    // before the UTF-8 test, because a zero byte is valid UTF-8 and plain English text in UTF-16
    // would pass as such. The code page comes last since it is the fallback for bytes nothing else
    // explains: tried earlier, it would garble accented UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
        if (!textcodec::isValidUtf8(bytes.data(), std::size_t(bytes.size()))) {
            refuse(cutUtf8(bytes) ? QStringLiteral("Il file finisce a metà di un carattere: è troncato.")
                                  : QStringLiteral("Il file dice di essere UTF-8 ma non lo è."));
        }
        text.view = bytes;
        return text;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const auto encoding = bytes[0] == '\xFF' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        text.owned = fromUtf16(bytes.sliced(2), encoding).toUtf8();
    } else if (bytes.contains('\0')) {
        const std::optional<QStringDecoder::Encoding> encoding = utf16WithoutMark(bytes);
        if (!encoding)
            refuse(QStringLiteral("Il file contiene byte nulli: non è un testo."));
        text.owned = fromUtf16(bytes, *encoding).toUtf8();
    } else if (textcodec::isValidUtf8(bytes.data(), std::size_t(bytes.size()))) {
        text.view = bytes;
        return text;
    } else if (cutUtf8(bytes)) {
        refuse(QStringLiteral("Il file finisce a metà di un carattere: è troncato."));
    } else {
        // Bytes that are no UTF-8: a file written on Windows, in its code page.
        text.owned = textcodec::decodeLine(bytes.data(), std::size_t(bytes.size())).toUtf8();
    }
    // Only converted text gets here; the conversion can bring out a null character that the tests
    // on the raw bytes did not refuse.
    if (text.owned.contains('\0'))
        refuse(QStringLiteral("Il file contiene caratteri nulli: non è un testo."));
    text.view = text.owned;
    return text;
}

// ---- Paths and volumes ---------------------------------------------------

enum class PathCheck { Good, Empty, Escapes };

// A file's path on its disc as a CD import stores it into `out`: no drive, no
// leading separator, backslashes between the folders. ".." would climb out of
// the disc and ":" would make the path name a drive when it is copied: both
// refuse the path. `control` tells whether a line break or another control
// character stands in it (no list file line can hold one).
PathCheck discPath(QByteArrayView path, std::string &out, bool &control)
{
    out.clear();
    control = false;
    // Each turn takes the part up to the next separator of either kind and skips empty parts and
    // ".". "D:/Music//./a.mp3" starts at 2, after the drive, and gives "Music\a.mp3". The loop
    // runs while `at` equals the size too, where the part is empty; the step past it ends the
    // loop. After `Escapes`, `out` holds just the parts before the offending one.
    qsizetype at = 0;
    if (path.size() >= 2 && asciifold::isLetter(path[0]) && path[1] == ':')
        at = 2;
    while (at <= path.size()) {
        qsizetype end = at;
        while (end < path.size() && path[end] != '\\' && path[end] != '/')
            ++end;
        const QByteArrayView part = path.sliced(at, end - at);
        at = end + 1;
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return PathCheck::Escapes;
        for (const char c : part) {
            if (c == ':')
                return PathCheck::Escapes;
            control = control || static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
        }
        if (!out.empty())
            out += '\\';
        out.append(part.data(), std::size_t(part.size()));
    }
    return out.empty() ? PathCheck::Empty : PathCheck::Good;
}

QString shown(QByteArrayView utf8)
{
    return listfile::singleLine(QString::fromUtf8(utf8));
}

// Gathers the files of a catalog, volume by volume, keeping the songs.
class VolumeBuilder {
public:
    explicit VolumeBuilder(const QStringList &patterns)
    {
        for (const QString &pattern : patterns)
            patterns_.emplace_back(pattern);
    }

    // A file of the volume named `volume` (UTF-8), at `path` on it; `line`
    // is where the catalog names it, for the messages.
    void add(QByteArrayView volume, QByteArrayView path, const SongTags *tags, qint64 line)
    {
        // The reference is good only until the next new volume, which may move the vector's
        // elements. Every file counts in `files`, song or not, so a volume without songs is still
        // listed.
        CatalogVolume &into = volumeNamed(volume, line);
        ++into.files;
        bool control = false;
        const PathCheck check = discPath(path, path_, control);
        // Tested before the song patterns: a path that leaves the disc refuses the catalog even
        // when the file is no song.
        if (check == PathCheck::Escapes) {
            refuse(QStringLiteral("Il percorso \"%1\" del volume \"%2\" esce dal disco.")
                       .arg(shown(path), into.name));
        }
        if (check == PathCheck::Empty || !isSong(path_))
            return;
        // Tested after the song patterns: a control character matters only in a path that becomes
        // a line of the list, where a line break would make two songs of one.
        if (control) {
            refuse(QStringLiteral("Il percorso \"%1\" del volume \"%2\" contiene un a capo o un carattere di controllo.")
                       .arg(shown(path), into.name));
        }
        into.listBytes.append(path_.data(), qsizetype(path_.size()));
        into.listBytes.append("\r\n", 2);
        ++into.songs;
        if (tags && !tags->empty()) {
            // `tags` is either empty or has one entry per song, in the order of the lines. It
            // stays empty until a song brings tags; if that is the third song, `songs` is 3, the
            // resize adds two blank entries for the earlier ones and this song's entry is the
            // third. From then on an untagged song adds a blank entry.
            into.tags.resize(into.songs - 1);
            into.tags.push_back(*tags);
        } else if (!into.tags.empty()) {
            into.tags.emplace_back();
        }
    }

    std::vector<CatalogVolume> take()
    {
        // To be called last: the volumes are moved out while `byName_` keeps its indexes into
        // them, so a later `add` could look up a volume that is gone.
        if (volumes_.empty())
            refuse(QStringLiteral("Nel file non c'è alcun volume."));
        return std::move(volumes_);
    }

private:
    bool isSong(const std::string &path) const
    {
        // The patterns are matched against the file name alone. `discPath` has made every
        // separator a backslash, so one search finds where the name starts; without any, the whole
        // path is the name.
        const std::size_t slash = path.rfind('\\');
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        const char *name = path.data() + start;
        const std::size_t size = path.size() - start;
        for (const WildcardPattern &pattern : patterns_) {
            if (pattern.matchesUtf8(name, size))
                return true;
        }
        return false;
    }

    CatalogVolume &volumeNamed(QByteArrayView volume, qint64 line)
    {
        // Catalogs tend to name the same volume on many files in a row; comparing the raw bytes
        // with the last name spares decoding and hashing each time. At the start `last_` is the
        // largest size_t, so the test fails until there is a volume.
        if (last_ < volumes_.size() && QByteArrayView(lastName_) == volume)
            return volumes_[last_];
        const QString name = shown(volume).trimmed();
        if (name.isEmpty())
            refuse(QStringLiteral("Un volume alla riga %1 non ha nome.").arg(line));
        // The key is the cleaned, trimmed name, so "Disc 1" and "Disc 1 " are one volume, and
        // files of a volume that comes back later in the catalog join it. Indexes are stored, not
        // pointers, because `push_back` can move the volumes.
        const auto found = byName_.constFind(name);
        if (found != byName_.constEnd()) {
            last_ = found.value();
        } else {
            last_ = volumes_.size();
            byName_.insert(name, last_);
            volumes_.push_back({});
            volumes_.back().name = name;
        }
        // The raw name is kept, not the cleaned one, since the next call compares it with raw
        // bytes.
        lastName_ = volume.toByteArray();
        return volumes_[last_];
    }

    std::vector<WildcardPattern> patterns_;
    std::vector<CatalogVolume> volumes_;
    QHash<QString, std::size_t> byName_;
    std::size_t last_ = std::size_t(-1);
    QByteArray lastName_;
    std::string path_; // its room kept from one file to the next
};

// ---- Fields of tags ------------------------------------------------------

int leadingNumber(QStringView text)
{
    // "2004-05-01" gives 2004 and "3/12" gives 3. Nine digits at most fit an int whatever they
    // are; digits of other scripts are not taken.
    text = text.trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text[digits].isDigit() && text[digits].unicode() < 0x80)
        ++digits;
    return digits == 0 ? 0 : text.first(digits).toInt();
}

// "245", "4:05" or "1:02:03": the seconds; 0 for anything else.
int secondsOf(QStringView text)
{
    int seconds = 0;
    const QList<QStringView> parts = text.trimmed().split(u':');
    if (parts.size() > 3)
        return 0;
    // Each part shifts what came before by a factor of 60: "1:02:03" goes 1, then 1 * 60 + 2 = 62,
    // then 62 * 60 + 3 = 3723. An empty part, as in "4:", is no number and makes the whole 0, as
    // does an empty text.
    for (const QStringView part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 1000000)
            return 0;
        seconds = seconds * 60 + value;
    }
    return seconds;
}

// ---- Plain lines: volume TAB path ----------------------------------------

void readTabLines(QByteArrayView text, VolumeBuilder &builder)
{
    qint64 line = 0;
    textcodec::forEachLine(text.data(), std::size_t(text.size()), [&](const char *data, std::size_t size) {
        // Counted before blank lines are skipped, so the number in a message is the line's place
        // in the file.
        ++line;
        const QByteArrayView row(data, qsizetype(size));
        if (row.trimmed().isEmpty())
            return;
        // The first TAB divides the row. A later one stays in the path, where it is a control
        // character and has `add` refuse the catalog if the file is a song.
        const qsizetype tab = row.indexOf('\t');
        if (tab < 0)
            refuse(QStringLiteral("La riga %1 non ha un TAB tra il volume e il percorso.").arg(line));
        builder.add(row.first(tab), row.sliced(tab + 1), nullptr, line);
    });
}

// ---- CSV and TSV ---------------------------------------------------------

// The records of a table, fields apart by `delimiter`, a field in double
// quotes when it holds one, a line break or the delimiter ("" for a quote).
// The fields' room is kept from one record to the next.
class CsvReader {
public:
    CsvReader(QByteArrayView text, char delimiter)
        : text_(text)
        , delimiter_(delimiter)
    {
    }

    // Reads the next record; false at the end of the text.
    bool next()
    {
        count_ = 0;
        if (at_ >= text_.size())
            return false;
        // `line_` is where this record starts; `nextLine_` moves on while the record is read,
        // since a quoted field can span several lines.
        line_ = nextLine_;
        newField();
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // A quote opens a quoted field only while the field is empty: in `5" single` it is an
            // ordinary character. Text after the closing quote is added to the same field by
            // `plain`.
            if (c == '"' && fields_[count_ - 1].empty()) {
                quoted(fields_[count_ - 1]);
            } else if (c == delimiter_) {
                ++at_;
                newField();
            } else if (c == '\r' || c == '\n') {
                ++at_;
                // CR LF is one line end; taking the CR alone would give an empty record after
                // every line and count lines twice.
                if (c == '\r' && at_ < text_.size() && text_[at_] == '\n')
                    ++at_;
                ++nextLine_;
                return true;
            } else {
                plain(fields_[count_ - 1]);
            }
        }
        // The last record may lack its line end. When the text does end with one, the test at the
        // top returns false at the next call, so no empty record follows.
        return true;
    }

    std::size_t count() const { return count_; }
    QByteArrayView field(std::size_t i) const
    {
        // A record shorter than the header gives empty fields for the rest. The test is against
        // `count_`, not the vector's size, because strings of an earlier, longer record remain
        // behind it. The view holds until the next call of `next`.
        return i < count_ ? QByteArrayView(fields_[i].data(), qsizetype(fields_[i].size())) : QByteArrayView();
    }
    qint64 line() const { return line_; }

private:
    void newField()
    {
        if (count_ == fields_.size())
            fields_.emplace_back();
        fields_[count_++].clear();
    }

    void plain(std::string &field)
    {
        const qsizetype start = at_;
        while (at_ < text_.size() && text_[at_] != delimiter_ && text_[at_] != '\r' && text_[at_] != '\n')
            ++at_;
        field.append(text_.data() + start, std::size_t(at_ - start));
    }

    void quoted(std::string &field)
    {
        ++at_;
        for (;;) {
            const qsizetype quote = text_.indexOf('"', at_);
            if (quote < 0)
                refuse(QStringLiteral("Il file finisce dentro un campo tra virgolette (riga %1): è troncato.").arg(line_));
            const QByteArrayView inside = text_.sliced(at_, quote - at_);
            // Line ends inside the quotes are counted as LFs plus the CRs without an LF: "a", CR
            // LF, "b", CR, "c" has 1 LF, 2 CRs and 1 CR LF, so 1 + (2 - 1) = 2 lines.
            nextLine_ += inside.count('\n') + (inside.count('\r') - inside.count("\r\n"));
            field.append(inside.data(), std::size_t(inside.size()));
            at_ = quote + 1;
            // A doubled quote stands for one and the field goes on; a single quote closes it.
            // `"say ""hi"""` is read in the pieces `say `, `hi` and an empty one, with a quote
            // added after each of the first two: `say "hi"`.
            if (at_ < text_.size() && text_[at_] == '"') {
                field += '"';
                ++at_;
                continue;
            }
            return;
        }
    }

    QByteArrayView text_;
    char delimiter_;
    qsizetype at_ = 0;
    qint64 line_ = 1;
    qint64 nextLine_ = 1;
    std::vector<std::string> fields_;
    std::size_t count_ = 0;
};

// The order counts: `readTable` takes everything from Artist on as a tag column, so a new tag goes
// after Artist and a column of another kind before it. Count stays last, as it sizes the Columns
// array.
enum class Column { Volume, Path, Name, Artist, Title, Album, Year, Genre, Length, Track, Count };

// The header names several catalogers give their columns, A to Z lowered,
// "_" read as a blank.
std::optional<Column> columnNamed(QByteArrayView header)
{
    // "DISK_NAME" becomes "disk name" and is the volume. A bare "name" is the file's name, not the
    // volume's.
    QByteArray name = header.trimmed().toByteArray().toLower();
    name.replace('_', ' ');
    struct Names {
        Column column;
        std::initializer_list<const char *> names;
    };
    static const Names table[] = {
        {Column::Volume,
         {"volume", "volume name", "volume label", "disk", "disk name", "disc", "disc name", "media", "media name",
          "label", "disco", "nome disco", "nome volume", "supporto"}},
        {Column::Path,
         {"path", "full path", "file path", "filepath", "location", "folder", "directory", "percorso", "cartella"}},
        {Column::Name, {"name", "file name", "filename", "file", "nome", "nome file"}},
        {Column::Artist, {"artist", "artista"}},
        {Column::Title, {"title", "titolo"}},
        {Column::Album, {"album"}},
        {Column::Year, {"year", "anno"}},
        {Column::Genre, {"genre", "genere"}},
        {Column::Length, {"length", "duration", "durata", "lunghezza"}},
        {Column::Track, {"track", "track number", "traccia"}},
    };
    for (const Names &names : table) {
        for (const char *known : names.names) {
            if (name == known)
                return names.column;
        }
    }
    return std::nullopt;
}

using Columns = std::array<int, std::size_t(Column::Count)>; // field number, -1 when absent

std::optional<Columns> columnsOf(const CsvReader &header)
{
    Columns columns;
    columns.fill(-1);
    for (std::size_t i = 0; i < header.count(); ++i) {
        const std::optional<Column> column = columnNamed(header.field(i));
        // When two headers mean the same column, the first one wins.
        if (column && columns[std::size_t(*column)] < 0)
            columns[std::size_t(*column)] = int(i);
    }
    if (columns[std::size_t(Column::Volume)] < 0 || columns[std::size_t(Column::Path)] < 0)
        return std::nullopt;
    return columns;
}

void readTable(QByteArrayView text, VolumeBuilder &builder)
{
    char delimiter = 0;
    Columns columns{};
    // The header is read with each delimiter in turn until one yields both a volume and a path
    // column. "Volume;Path;Name" is a single unknown name when split at commas or TABs, and three
    // columns at semicolons. Finding known names, rather than counting characters, keeps a stray
    // comma in a header from deciding.
    for (const char candidate : {',', '\t', ';', '|'}) {
        CsvReader header(text, candidate);
        if (header.next()) {
            if (const std::optional<Columns> found = columnsOf(header)) {
                delimiter = candidate;
                columns = *found;
                break;
            }
        }
    }
    if (delimiter == 0)
        refuse(QStringLiteral("La prima riga del file non nomina una colonna del volume e una del percorso."));

    CsvReader reader(text, delimiter);
    auto field = [&](Column column) -> QByteArrayView {
        const int at = columns[std::size_t(column)];
        return at < 0 ? QByteArrayView() : reader.field(std::size_t(at));
    };
    auto textOf = [&](Column column) { return QString::fromUtf8(field(column)).trimmed(); };
    // Tags are built only if the header has at least one tag column; otherwise `add` gets a null
    // pointer and the volumes stay without tags.
    const bool withTags = std::any_of(columns.begin() + int(Column::Artist), columns.end(), [](int at) { return at >= 0; });

    // This reader starts again at the top of the text, so the header has to be passed over before
    // the rows.
    reader.next(); // the header
    std::string path;
    SongTags tags;
    while (reader.next()) {
        if (reader.count() == 1 && reader.field(0).isEmpty())
            continue; // an empty line
        const QByteArrayView folder = field(Column::Path);
        path.assign(folder.data(), std::size_t(folder.size()));
        const QByteArrayView name = field(Column::Name);
        // A path column that names the folder, the name apart (Virtual Volumes
        // View's "/Music" and "a.mp3"), or the whole path with its name.
        if (!name.isEmpty() && !folder.endsWith(name)) {
            // Folder "/Music" with name "a.mp3" becomes "/Music\a.mp3", which `discPath` turns
            // into "Music\a.mp3". The mixed separators do no harm, as it accepts both.
            path += '\\';
            path.append(name.data(), std::size_t(name.size()));
        }
        if (withTags) {
            tags = {};
            tags.artist = textOf(Column::Artist);
            tags.title = textOf(Column::Title);
            tags.album = textOf(Column::Album);
            tags.genre = textOf(Column::Genre);
            tags.year = leadingNumber(textOf(Column::Year));
            tags.track = leadingNumber(textOf(Column::Track));
            tags.seconds = secondsOf(textOf(Column::Length));
        }
        builder.add(field(Column::Volume), QByteArrayView(path.data(), qsizetype(path.size())),
                    withTags ? &tags : nullptr, reader.line());
    }
}

// ---- XML -----------------------------------------------------------------

[[noreturn]] void refuseXml(const QXmlStreamReader &xml)
{
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        refuse(QStringLiteral("Il file XML finisce prima del tempo (riga %1): è troncato.").arg(xml.lineNumber()));
    // Other errors carry the XML reader's own description; only an early end is told apart, as it
    // means the file was cut.
    refuse(QStringLiteral("Il file XML è danneggiato (riga %1): %2.").arg(xml.lineNumber()).arg(xml.errorString()));
}

// The next token; an entity the document does not spell out itself (one
// that names a file or an address) is never looked up: it refuses the file.
QXmlStreamReader::TokenType nextToken(QXmlStreamReader &xml)
{
    // All the readers below step through this function, so they see no Invalid token and need not
    // test `xml.error()` after each step.
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EntityReference) {
        refuse(QStringLiteral("Il file XML rimanda all'entità esterna \"%1\" (riga %2), che non viene letta.")
                   .arg(xml.name().toString())
                   .arg(xml.lineNumber()));
    }
    if (token == QXmlStreamReader::Invalid)
        refuseXml(xml);
    return token;
}

// The text of the element just begun, up to its end; the elements inside
// it are passed over.
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    // The reader must stand on a start tag; on return it stands on the matching end tag. Text
    // comes in one or more pieces and is taken only at depth 1: `<NAME>Ab<b>x</b>c</NAME>` gives
    // "Abc".
    int depth = 1;
    while (depth > 0) {
        switch (nextToken(xml)) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth == 1)
                text += xml.text();
            break;
        case QXmlStreamReader::EndDocument:
            // `refuseXml` throws, so this case does not run on into the next.
            refuseXml(xml);
        default:
            break;
        }
    }
    return text;
}

void skipElement(QXmlStreamReader &xml)
{
    // Reading the text moves the reader to the element's end tag, which is what the loops of the
    // callers rely on.
    elementText(xml);
}

// Opens the document and checks its first element.
void openRoot(QXmlStreamReader &xml, QStringView root, const QString &notThis)
{
    // Comments and a document type before the root are passed over. On return the reader stands
    // just inside the root, which is why the readers start with a depth of 1.
    for (;;) {
        const QXmlStreamReader::TokenType token = nextToken(xml);
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name().compare(root, Qt::CaseInsensitive) != 0)
                refuse(notThis);
            return;
        }
        if (token == QXmlStreamReader::EndDocument)
            refuse(notThis);
    }
}

// Reads to the end of the document, so that a file cut after its last
// volume is refused too.
void readToEnd(QXmlStreamReader &xml)
{
    while (nextToken(xml) != QXmlStreamReader::EndDocument) {
    }
}

void readWhereIsIt(const QString &text, VolumeBuilder &builder)
{
    QXmlStreamReader xml(text);
    openRoot(xml, u"REPORT", QStringLiteral("Il file non è un report XML di WhereIsIt (manca <REPORT>)."));
    // Counts the open elements other than ITEM, the root included; an ITEM is read whole below,
    // end tag and all. With REPORT, one group in it and an ITEM in that, the depth goes 1, 2,
    // stays 2 over the ITEM, then falls to 1 and 0, which ends the loop.
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType token = nextToken(xml);
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token == QXmlStreamReader::EndDocument)
            refuseXml(xml);
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name().compare(u"ITEM", Qt::CaseInsensitive) != 0) {
            ++depth;
            continue;
        }
        // Taken before the fields are read, so that messages point to where the ITEM starts.
        const qint64 line = xml.lineNumber();
        const bool file = xml.attributes().value(QLatin1StringView("ItemType")).compare(u"File", Qt::CaseInsensitive) == 0;
        QString name, ext, disk, folder;
        // Every child is consumed up to its own end tag, so the end tag that stops this loop is
        // the ITEM's. A child passed over without `elementText` or `skipElement` would end the
        // item too soon.
        while (nextToken(xml) != QXmlStreamReader::EndElement) {
            if (xml.tokenType() != QXmlStreamReader::StartElement)
                continue;
            const QStringView field = xml.name();
            if (field == u"NAME")
                name = elementText(xml);
            else if (field == u"EXT")
                ext = elementText(xml);
            else if (field == u"DISK_NAME")
                disk = elementText(xml);
            else if (field == u"PATH")
                folder = elementText(xml);
            else
                skipElement(xml);
        }
        // Tested only now, because the fields of an item that is no file had to be read past
        // anyway.
        if (!file)
            continue;
        // The report gives the extension apart; some name it in NAME too.
        const QString dotted = QStringLiteral(".") + ext;
        // NAME "song" with EXT "mp3" gives "song.mp3"; "song.MP3" already ends with it, case
        // aside, and is left as it is.
        if (!ext.isEmpty() && !name.endsWith(dotted, Qt::CaseInsensitive))
            name += dotted;
        // An empty folder gives a path that begins with a backslash, which `discPath` drops.
        builder.add(disk.toUtf8(), (folder + u'\\' + name).toUtf8(), nullptr, line);
    }
    readToEnd(xml);
}

void readCdCatFile(QXmlStreamReader &xml, const QByteArray &volume, const QStringList &folders,
                   VolumeBuilder &builder)
{
    // Entered on the start tag of the file and left on its end tag, so `readCdCat` does not count
    // the element in its depth. Line and name are read first, since the attributes belong to the
    // current token and are gone after the next step.
    const qint64 line = xml.lineNumber();
    const QString name = xml.attributes().value(QLatin1StringView("name")).toString();
    SongTags tags;
    while (nextToken(xml) != QXmlStreamReader::EndElement) {
        if (xml.tokenType() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"mp3tag") {
            const QXmlStreamAttributes tag = xml.attributes();
            tags.artist = tag.value(QLatin1StringView("artist")).trimmed().toString();
            tags.title = tag.value(QLatin1StringView("title")).trimmed().toString();
            tags.album = tag.value(QLatin1StringView("album")).trimmed().toString();
            tags.year = leadingNumber(tag.value(QLatin1StringView("year")));
            tags.track = leadingNumber(tag.value(QLatin1StringView("tnum")));
        }
        // Needed for the tag element as well: its attributes are copied, but its end tag must
        // still be consumed, or it would be taken for the file's.
        skipElement(xml);
    }
    // Folders "Music" and "Live" with "a.mp3" give "Music\Live\a.mp3"; a file at the top of the
    // disc is its name alone.
    const QString path = folders.isEmpty() ? name : folders.join(u'\\') + u'\\' + name;
    builder.add(volume, path.toUtf8(), &tags, line);
}

void readCdCat(const QString &text, VolumeBuilder &builder)
{
    QXmlStreamReader xml(text);
    openRoot(xml, u"catalog", QStringLiteral("Il file non è un catalogo di CdCat (manca <catalog>)."));
    QByteArray volume;
    QStringList folders;
    bool inMedia = false;
    // Counts the root, the media and the directories being walked through; every other element is
    // consumed whole below. Each start tag that raises the depth thus meets one end tag here, and
    // `folders` grows and shrinks in step with the directories.
    int depth = 1;
    while (depth > 0) {
        const QXmlStreamReader::TokenType token = nextToken(xml);
        if (token == QXmlStreamReader::EndDocument)
            refuseXml(xml);
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == u"directory" && !folders.isEmpty())
                folders.removeLast();
            else if (xml.name() == u"media")
                inMedia = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        if (element == u"media") {
            ++depth;
            inMedia = true;
            folders.clear();
            volume = xml.attributes().value(QLatin1StringView("name")).toUtf8();
            // Checked here and not left to the builder, which hears of a volume only through its
            // files: a nameless medium without any would go unnoticed.
            if (listfile::singleLine(QString::fromUtf8(volume)).trimmed().isEmpty())
                refuse(QStringLiteral("Un volume alla riga %1 non ha nome.").arg(xml.lineNumber()));
        } else if (element == u"directory" && inMedia) {
            ++depth;
            folders.append(xml.attributes().value(QLatin1StringView("name")).toString());
        } else if (element == u"file" && inMedia) {
            // Files and directories outside a medium belong to no volume; they fall to the branch
            // below and are skipped with all they contain.
            readCdCatFile(xml, volume, folders, builder);
        } else {
            skipElement(xml);
        }
    }
    readToEnd(xml);
}

} // namespace

QByteArray gunzip(QByteArrayView bytes, std::size_t maxInflated)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer and check the
    // trailer's checksum.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        refuse(QStringLiteral("Non riesco a espandere il file compresso."));
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    constexpr qsizetype kStep = 1 << 20;
    int result = Z_OK;
    for (;;) {
        // Every exit from here on calls `inflateEnd` first: `refuse` throws, and a z_stream frees
        // nothing by itself.
        if (std::size_t(out.size()) >= maxInflated) {
            inflateEnd(&stream);
            refuse(QStringLiteral("Il file compresso, espanso, supera %1 MB.").arg(maxInflated >> 20));
        }
        // The output grows by at most 1 MiB a turn and by no more than one byte beyond what the
        // limit leaves: with a limit of 10 and 4 bytes written, 10 - 4 + 1 = 7. A small file that
        // expands enormously is thus stopped near the limit, not after it has filled the memory.
        const qsizetype room = std::min<qsizetype>(kStep, qsizetype(maxInflated) - out.size() + 1);
        const qsizetype before = out.size();
        out.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + before);
        stream.avail_out = uInt(room);
        result = inflate(&stream, Z_NO_FLUSH);
        // Cuts off the room that was not filled: of 1048576 bytes offered with 1048000 left over,
        // 576 stay.
        out.resize(before + room - qsizetype(stream.avail_out));
        if (result == Z_STREAM_END) {
            // Several gzip members one after the other make one file.
            if (stream.avail_in == 0)
                break;
            // The reset keeps the place in the input, so the next member's text is added after
            // this one's.
            inflateReset(&stream);
            continue;
        }
        // Input used up with output room left over means the stream stopped before its end. With
        // the room full instead, zlib may still hold text to give, so the loop goes round again
        // even without input.
        if (result != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0)) {
            inflateEnd(&stream);
            refuse(result == Z_DATA_ERROR ? QStringLiteral("Il file compresso è danneggiato.")
                                          : QStringLiteral("Il file compresso è troncato."));
        }
    }
    inflateEnd(&stream);
    return out;
}

std::vector<CatalogVolume> readCatalog(QByteArrayView bytes, CatalogFormat format, const QStringList &patterns,
                                       std::size_t maxInflated)
{
    if (bytes.isEmpty())
        refuse(QStringLiteral("Il file è vuoto."));
    VolumeBuilder builder(patterns);
    // Declared before `text`, whose view may point into it; both last until the readers are done.
    QByteArray inflated;
    if (format == CatalogFormat::CdCat && bytes.startsWith("\x1f\x8b")) {
        inflated = gunzip(bytes, maxInflated);
        bytes = inflated;
    }
    const Utf8Text text = utf8Text(bytes);
    switch (format) {
    case CatalogFormat::Tab:
        readTabLines(text.view, builder);
        break;
    case CatalogFormat::Csv:
        readTable(text.view, builder);
        break;
    case CatalogFormat::WhereIsIt:
        // The XML readers are given decoded text, so the encoding has been settled by `utf8Text`
        // before parsing starts.
        readWhereIsIt(QString::fromUtf8(text.view), builder);
        break;
    case CatalogFormat::CdCat:
        readCdCat(QString::fromUtf8(text.view), builder);
        break;
    }
    std::vector<CatalogVolume> volumes = builder.take();
    for (CatalogVolume &volume : volumes) {
        // A volume leaves with no tags at all or with exactly one entry per song, so entry i
        // belongs to line i of its list.
        if (!volume.tags.empty())
            volume.tags.resize(volume.songs);
    }
    return volumes;
}

} // namespace importers
