#include "store/IniFile.h"

#include "store/FileError.h"
#include "store/ListFile.h"
#include "platform/TextCodec.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <limits>
#include <vector>

// Section names and keys match without regard to the case of A to Z only; a
// locale-aware fold would make keys with other letters match differently.
QString foldAscii(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

namespace {

QChar lowerAscii(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + ('a' - 'A')) : c;
}

bool sameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isSectionHeader(const QString &line)
{
    return line.size() >= 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

// The value of an ASCII digit or letter digit; -1 for anything else.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Digits of one base, all of them, at least one; nullopt when the value does
// not fit an int.
std::optional<int> parseDigits(QStringView digits, int base, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 result = 0;
    for (QChar c : digits) {
        const int digit = digitValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        result = result * base + digit;
        if (result > limit)
            return std::nullopt;
    }
    return int(negative ? -result : result);
}

const QByteArray kCrLf("\r\n");

} // namespace

std::optional<int> parseIniInteger(const QString &value)
{
    if (value.startsWith(QLatin1String("0x")))
        return parseDigits(QStringView(value).mid(2), 16, false);
    if (value.startsWith(QLatin1Char('$')))
        return parseDigits(QStringView(value).mid(1), 16, false);
    const bool negative = value.startsWith(QLatin1Char('-'));
    const bool sign = negative || value.startsWith(QLatin1Char('+'));
    return parseDigits(QStringView(value).mid(sign ? 1 : 0), 10, negative);
}

// One line inside a section: an entry (key and value) or any other non-empty
// text. Lines read from a file remember where their bytes stand; lines made in
// memory have no place (-1).
struct IniLine {
    bool isEntry = false;
    QString key;
    QString value;
    QString text; // the whole line, for a line that is not an entry
    qsizetype start = -1; // first byte of the line's text
    qsizetype end = -1;   // first byte after the text (its line end, if any)
    qsizetype next = -1;  // first byte after the line end

    QString asText() const { return isEntry ? key + QLatin1Char('=') + value : text; }
};

struct IniSection {
    QString name; // as spelled where it first appeared, or by the writer that created it
    std::vector<IniLine> lines;
    qsizetype headerNext = -1; // first byte after the first header line
    // Where the first entry of each key (folded) stands, for sections of
    // thousands of keys (titles); made at the first lookup, kept by appends,
    // dropped when lines are removed.
    mutable QHash<QString, int> entryIndex;
    mutable bool indexed = false;

    void indexAppended(const QString &key) const
    {
        if (indexed)
            entryIndex.insert(foldAscii(key), int(lines.size() - 1));
    }
};

// The configuration text as sections of lines. A section that appears twice is
// one section holding the lines of both blocks in file order.
class IniDocument {
public:
    static IniDocument parse(const QByteArray &bytes);

    const IniSection *findSection(const QString &name) const;
    IniSection *findSection(const QString &name);
    static const IniLine *findEntry(const IniSection &section, const QString &key);
    static IniLine *findEntry(IniSection &section, const QString &key);

    QString readString(const QString &section, const QString &key, const QString &def) const;
    bool keyExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const { return findSection(section) != nullptr; }
    QStringList keys(const QString &section) const;
    QStringList entries(const QString &section) const;

    std::vector<IniSection> sections;
    qsizetype textEnd = 0; // where the text ends: the first NUL byte, or the size

private:
    std::vector<const IniLine *> firstEntries(const QString &section) const;
    int openSection(const QString &name, qsizetype headerNext);
    int sectionIndex(const QString &name) const;
    static int entryIndex(const IniSection &section, const QString &key);
};

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    const qsizetype nul = bytes.indexOf('\0');
    doc.textEnd = nul < 0 ? bytes.size() : nul;

    const char *base = bytes.constData();
    int current = -1;
    textcodec::forEachLine(base, std::size_t(bytes.size()), [&](const char *data, std::size_t size) {
        IniLine line;
        line.start = data - base;
        line.end = line.start + qsizetype(size);
        line.next = line.end;
        if (line.next < doc.textEnd && isLineEnd(base[line.next])) {
            if (base[line.next] == '\r' && line.next + 1 < bytes.size() && base[line.next + 1] == '\n')
                ++line.next;
            ++line.next;
        }
        const QString text = textcodec::decodeLine(data, size);
        if (isSectionHeader(text)) {
            current = doc.openSection(text.mid(1, text.size() - 2), line.next);
            return;
        }
        if (current < 0 || text.isEmpty() || text.startsWith(QLatin1Char(';')))
            return;
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            line.isEntry = true;
            line.key = text.left(equals);
            line.value = text.mid(equals + 1);
        } else {
            line.text = text;
        }
        doc.sections[std::size_t(current)].lines.push_back(std::move(line));
    });
    return doc;
}

int IniDocument::sectionIndex(const QString &name) const
{
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sameName(sections[i].name, name))
            return int(i);
    }
    return -1;
}

int IniDocument::openSection(const QString &name, qsizetype headerNext)
{
    const int existing = sectionIndex(name);
    if (existing >= 0)
        return existing;
    sections.push_back(IniSection{name, {}, headerNext, {}, false});
    return int(sections.size() - 1);
}

const IniSection *IniDocument::findSection(const QString &name) const
{
    const int i = sectionIndex(name);
    return i < 0 ? nullptr : &sections[std::size_t(i)];
}

IniSection *IniDocument::findSection(const QString &name)
{
    const int i = sectionIndex(name);
    return i < 0 ? nullptr : &sections[std::size_t(i)];
}

int IniDocument::entryIndex(const IniSection &section, const QString &key)
{
    constexpr std::size_t kIndexFrom = 32;
    if (section.lines.size() >= kIndexFrom) {
        if (!section.indexed) {
            section.entryIndex.clear();
            for (std::size_t i = 0; i < section.lines.size(); ++i) {
                const IniLine &line = section.lines[i];
                if (!line.isEntry)
                    continue;
                const QString folded = foldAscii(line.key);
                if (!section.entryIndex.contains(folded))
                    section.entryIndex.insert(folded, int(i));
            }
            section.indexed = true;
        }
        return section.entryIndex.value(foldAscii(key), -1);
    }
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
        const IniLine &line = section.lines[i];
        if (line.isEntry && sameName(line.key, key))
            return int(i);
    }
    return -1;
}

const IniLine *IniDocument::findEntry(const IniSection &section, const QString &key)
{
    const int i = entryIndex(section, key);
    return i < 0 ? nullptr : &section.lines[std::size_t(i)];
}

IniLine *IniDocument::findEntry(IniSection &section, const QString &key)
{
    const int i = entryIndex(section, key);
    return i < 0 ? nullptr : &section.lines[std::size_t(i)];
}

QString IniDocument::readString(const QString &section, const QString &key, const QString &def) const
{
    const IniSection *found = findSection(section);
    const IniLine *entry = found ? findEntry(*found, key) : nullptr;
    return entry ? entry->value : def;
}

bool IniDocument::keyExists(const QString &section, const QString &key) const
{
    const IniSection *found = findSection(section);
    return found && findEntry(*found, key);
}

// The entries of a section that count: the first one of every key.
std::vector<const IniLine *> IniDocument::firstEntries(const QString &section) const
{
    std::vector<const IniLine *> result;
    const IniSection *found = findSection(section);
    if (!found)
        return result;
    QSet<QString> seen;
    for (const IniLine &line : found->lines) {
        if (!line.isEntry)
            continue;
        const QString folded = foldAscii(line.key);
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        result.push_back(&line);
    }
    return result;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList result;
    for (const IniLine *line : firstEntries(section))
        result.append(line->key);
    return result;
}

QStringList IniDocument::entries(const QString &section) const
{
    QStringList result;
    for (const IniLine *line : firstEntries(section))
        result.append(line->asText());
    return result;
}

// ---- IniReader ----

int IniReader::readInteger(const QString &section, const QString &key, int def) const
{
    return parseIniInteger(readString(section, key, QString())).value_or(def);
}

bool IniReader::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

int IniReader::countNumbered(const QString &section, const QString &prefix) const
{
    // One listing of the keys instead of one lookup per number: a direct
    // reader would read the whole file for every lookup.
    QSet<QString> present;
    for (const QString &key : keys(section))
        present.insert(foldAscii(key));
    int count = 0;
    while (present.contains(foldAscii(prefix + QString::number(count + 1))))
        ++count;
    return count;
}

void IniWriter::writeString(const QString &section, const QString &key, const QString &value)
{
    storeString(section, key, listfile::singleLine(value));
}

void IniWriter::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniWriter::writeBool(const QString &section, const QString &key, bool value)
{
    writeInteger(section, key, value ? 1 : 0);
}

// ---- Direct access ----

namespace {

// The file's bytes, or nothing when there is no file or it cannot be read.
std::optional<QByteArray> readIfReadable(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    try {
        return listfile::readBytes(path);
    } catch (const FileError &) {
        return std::nullopt;
    }
}

// The bytes a write starts from: empty for a missing file. A file that exists
// but cannot be read is not overwritten, since its content would be lost.
QByteArray readForUpdate(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    return listfile::readBytes(path);
}

// Inserts whole lines at a line boundary, each ended with CR LF. A last line
// without its line end gets one first, so that it stays a line of its own.
void insertLines(QByteArray &bytes, qsizetype at, const QStringList &lines)
{
    QByteArray inserted;
    if (at > 0 && !isLineEnd(bytes.at(at - 1)))
        inserted += kCrLf;
    for (const QString &line : lines)
        inserted += textcodec::encode(line) + kCrLf;
    bytes.insert(at, inserted);
}

// Where a new entry of an existing section goes: after its last entry, or
// after its header when it has none.
qsizetype insertionPoint(const IniSection &section)
{
    for (auto it = section.lines.rbegin(); it != section.lines.rend(); ++it) {
        if (it->isEntry)
            return it->next;
    }
    return section.headerNext;
}

} // namespace

DirectIni::DirectIni(QString hostPath)
    : path_(std::move(hostPath))
{
}

DirectIni::~DirectIni() = default;

IniDocument DirectIni::load() const
{
    return IniDocument::parse(readIfReadable(path_).value_or(QByteArray()));
}

QString DirectIni::readString(const QString &section, const QString &key, const QString &def) const
{
    return load().readString(section, key, def);
}

bool DirectIni::keyExists(const QString &section, const QString &key) const { return load().keyExists(section, key); }
bool DirectIni::sectionExists(const QString &section) const { return load().sectionExists(section); }
QStringList DirectIni::keys(const QString &section) const { return load().keys(section); }
QStringList DirectIni::entries(const QString &section) const { return load().entries(section); }

void DirectIni::storeString(const QString &section, const QString &key, const QString &value)
{
    QByteArray bytes = readForUpdate(path_);
    const IniDocument doc = IniDocument::parse(bytes);
    const QString entryText = key + QLatin1Char('=') + value;
    const IniSection *found = doc.findSection(section);
    if (const IniLine *entry = found ? IniDocument::findEntry(*found, key) : nullptr) {
        // The line keeps its key as the file spells it and its own line end.
        const QByteArray text = textcodec::encode(entry->key + QLatin1Char('=') + value);
        bytes.replace(entry->start, entry->end - entry->start, text);
    } else if (found) {
        insertLines(bytes, insertionPoint(*found), {entryText});
    } else {
        insertLines(bytes, doc.textEnd, {QLatin1Char('[') + section + QLatin1Char(']'), entryText});
    }
    writeFileAtomically(path_, bytes);
}

void DirectIni::deleteKey(const QString &section, const QString &key)
{
    if (!QFileInfo::exists(path_))
        return;
    QByteArray bytes = readForUpdate(path_);
    const IniDocument doc = IniDocument::parse(bytes);
    const IniSection *found = doc.findSection(section);
    if (!found || !IniDocument::findEntry(*found, key))
        return;
    // Every line of the key goes, so that the key no longer exists afterwards;
    // from the back so that the earlier positions stay valid.
    for (auto it = found->lines.rbegin(); it != found->lines.rend(); ++it) {
        if (it->isEntry && sameName(it->key, key))
            bytes.remove(it->start, it->next - it->start);
    }
    writeFileAtomically(path_, bytes);
}

// ---- Snapshot access ----

struct SnapshotIni::Data {
    IniDocument doc;
};

SnapshotIni::SnapshotIni(QString hostPath)
    : path_(std::move(hostPath))
    , d_(std::make_unique<Data>())
{
    if (QFileInfo::exists(path_))
        d_->doc = IniDocument::parse(listfile::readBytes(path_));
}

SnapshotIni::~SnapshotIni() = default;

QString SnapshotIni::readString(const QString &section, const QString &key, const QString &def) const
{
    return d_->doc.readString(section, key, def);
}

bool SnapshotIni::keyExists(const QString &section, const QString &key) const { return d_->doc.keyExists(section, key); }
bool SnapshotIni::sectionExists(const QString &section) const { return d_->doc.sectionExists(section); }
QStringList SnapshotIni::keys(const QString &section) const { return d_->doc.keys(section); }
QStringList SnapshotIni::entries(const QString &section) const { return d_->doc.entries(section); }

void SnapshotIni::storeString(const QString &section, const QString &key, const QString &value)
{
    IniSection *found = d_->doc.findSection(section);
    if (!found) {
        d_->doc.sections.push_back(IniSection{section, {}, -1, {}, false});
        found = &d_->doc.sections.back();
    }
    if (IniLine *existing = IniDocument::findEntry(*found, key)) {
        existing->key = key;
        existing->value = value;
        return;
    }
    IniLine entry;
    entry.isEntry = true;
    entry.key = key;
    entry.value = value;
    found->lines.push_back(std::move(entry));
    found->indexAppended(key);
}

void SnapshotIni::deleteKey(const QString &section, const QString &key)
{
    IniSection *found = d_->doc.findSection(section);
    if (!found)
        return;
    if (std::erase_if(found->lines, [&](const IniLine &line) { return line.isEntry && sameName(line.key, key); }) > 0)
        found->indexed = false;
}

void SnapshotIni::eraseSection(const QString &section)
{
    std::erase_if(d_->doc.sections, [&](const IniSection &s) { return sameName(s.name, section); });
}

QByteArray SnapshotIni::serialize() const
{
    QByteArray bytes;
    for (const IniSection &section : d_->doc.sections) {
        bytes += textcodec::encode(QLatin1Char('[') + section.name + QLatin1Char(']')) + kCrLf;
        for (const IniLine &line : section.lines)
            bytes += textcodec::encode(line.asText()) + kCrLf;
        bytes += kCrLf;
    }
    return bytes;
}

void SnapshotIni::commit()
{
    writeFileAtomically(path_, serialize());
}
