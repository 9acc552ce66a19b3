#include "store/IniFile.h"

#include "platform/AsciiFold.h"
#include "platform/TextCodec.h"
#include "store/ListFile.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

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
    QString text;         // the whole line, for a line that is not an entry
    qsizetype start = -1; // first byte of the line's text
    qsizetype end = -1;   // first byte after the text (its line end, if any)
    qsizetype next = -1;  // first byte after the line end

    QString asText() const { return isEntry ? key + QLatin1Char('=') + value : text; }
};

// The lines of one section. A long section's entries are indexed by folded
// key at the first lookup, since the titles of thousands of collections are
// read key by key; a short one, as most are, is searched line by line and
// costs no index.
class IniSection {
public:
    IniSection(QString name, qsizetype headerNext)
        : name(std::move(name))
        , headerNext(headerNext)
    {
    }

    QString name;              // as spelled where it first appeared, or by the writer that created it
    qsizetype headerNext = -1; // first byte after the first header line

    const std::vector<IniLine> &lines() const { return lines_; }
    void append(IniLine line);
    // The first entry of the key: the one that counts.
    const IniLine *findEntry(const QString &key) const;
    IniLine *findEntry(const QString &key);
    // The entries that count, in file order.
    std::vector<const IniLine *> firstEntries() const;
    void removeEntries(const QString &key);

private:
    static constexpr std::size_t kShortSection = 16; // lines searched one by one
    using EntryIndex = QHash<QString, std::size_t>;  // folded key -> its first line
    const EntryIndex &entryIndex() const;

    std::vector<IniLine> lines_;
    mutable std::optional<EntryIndex> entryIndex_;
};

void IniSection::append(IniLine line)
{
    if (entryIndex_ && line.isEntry) {
        const QString folded = asciifold::lower(line.key);
        if (!entryIndex_->contains(folded))
            entryIndex_->insert(folded, lines_.size());
    }
    lines_.push_back(std::move(line));
}

const IniSection::EntryIndex &IniSection::entryIndex() const
{
    if (!entryIndex_) {
        EntryIndex index;
        for (std::size_t i = lines_.size(); i-- > 0;) {
            // From the back, so that the first occurrence of a key stays.
            if (lines_[i].isEntry)
                index.insert(asciifold::lower(lines_[i].key), i);
        }
        entryIndex_ = std::move(index);
    }
    return *entryIndex_;
}

const IniLine *IniSection::findEntry(const QString &key) const
{
    if (lines_.size() <= kShortSection) {
        for (const IniLine &line : lines_) {
            if (line.isEntry && asciifold::equal(line.key, key))
                return &line;
        }
        return nullptr;
    }
    const EntryIndex &index = entryIndex();
    const auto found = index.constFind(asciifold::lower(key));
    return found == index.cend() ? nullptr : &lines_[*found];
}

IniLine *IniSection::findEntry(const QString &key)
{
    return const_cast<IniLine *>(std::as_const(*this).findEntry(key));
}

std::vector<const IniLine *> IniSection::firstEntries() const
{
    std::vector<const IniLine *> result;
    for (const IniLine &line : lines_) {
        if (line.isEntry && findEntry(line.key) == &line)
            result.push_back(&line);
    }
    return result;
}

void IniSection::removeEntries(const QString &key)
{
    std::erase_if(lines_, [&](const IniLine &line) { return line.isEntry && asciifold::equal(line.key, key); });
    entryIndex_.reset();
}

// The configuration text as sections of lines. A section that appears twice is
// one section holding the lines of both blocks in file order. Sections are
// found by folded name in constant time, a file of many thousands of them
// included.
class IniDocument {
public:
    static IniDocument parse(const QByteArray &bytes);

    const std::vector<IniSection> &sections() const { return sections_; }
    const IniSection *findSection(const QString &name) const;
    IniSection *findSection(const QString &name);
    // The section of that name; a new one, spelled so, at the end when there is none.
    IniSection &section(const QString &name);
    void eraseSection(const QString &name);

    QString readString(const QString &section, const QString &key, const QString &def) const;
    bool keyExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const { return findSection(section) != nullptr; }
    QStringList keys(const QString &section) const;
    QStringList entries(const QString &section) const;

    qsizetype textEnd = 0; // where the text ends: the first NUL byte, or the size

private:
    std::vector<const IniLine *> firstEntries(const QString &section) const;
    std::size_t openSection(const QString &name, qsizetype headerNext);

    std::vector<IniSection> sections_;
    QHash<QString, std::size_t> sectionIndex_; // folded name -> place in sections_
};

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    const qsizetype nul = bytes.indexOf('\0');
    doc.textEnd = nul < 0 ? bytes.size() : nul;

    const char *base = bytes.constData();
    IniSection *current = nullptr;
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
            current = &doc.sections_[doc.openSection(text.mid(1, text.size() - 2), line.next)];
            return;
        }
        if (!current || text.isEmpty() || text.startsWith(QLatin1Char(';')))
            return;
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            line.isEntry = true;
            line.key = text.left(equals);
            line.value = text.mid(equals + 1);
        } else {
            line.text = text;
        }
        current->append(std::move(line));
    });
    return doc;
}

std::size_t IniDocument::openSection(const QString &name, qsizetype headerNext)
{
    const QString folded = asciifold::lower(name);
    const auto found = sectionIndex_.constFind(folded);
    if (found != sectionIndex_.cend())
        return *found;
    sections_.emplace_back(name, headerNext);
    sectionIndex_.insert(folded, sections_.size() - 1);
    return sections_.size() - 1;
}

const IniSection *IniDocument::findSection(const QString &name) const
{
    const auto found = sectionIndex_.constFind(asciifold::lower(name));
    return found == sectionIndex_.cend() ? nullptr : &sections_[*found];
}

IniSection *IniDocument::findSection(const QString &name)
{
    return const_cast<IniSection *>(std::as_const(*this).findSection(name));
}

IniSection &IniDocument::section(const QString &name)
{
    return sections_[openSection(name, -1)];
}

void IniDocument::eraseSection(const QString &name)
{
    const auto found = sectionIndex_.constFind(asciifold::lower(name));
    if (found == sectionIndex_.cend())
        return;
    const std::size_t erased = *found;
    sectionIndex_.erase(found);
    sections_.erase(sections_.begin() + qsizetype(erased));
    for (std::size_t &place : sectionIndex_) {
        if (place > erased)
            --place;
    }
}

QString IniDocument::readString(const QString &section, const QString &key, const QString &def) const
{
    const IniSection *found = findSection(section);
    const IniLine *entry = found ? found->findEntry(key) : nullptr;
    return entry ? entry->value : def;
}

bool IniDocument::keyExists(const QString &section, const QString &key) const
{
    const IniSection *found = findSection(section);
    return found && found->findEntry(key);
}

std::vector<const IniLine *> IniDocument::firstEntries(const QString &section) const
{
    const IniSection *found = findSection(section);
    return found ? found->firstEntries() : std::vector<const IniLine *>();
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
        present.insert(asciifold::lower(key));
    int count = 0;
    while (present.contains(asciifold::lower(prefix + QString::number(count + 1))))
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

// ---- The bytes of a direct write ----

namespace {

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
    for (auto it = section.lines().rbegin(); it != section.lines().rend(); ++it) {
        if (it->isEntry)
            return it->next;
    }
    return section.headerNext;
}

} // namespace

QByteArray withEntry(const QByteArray &old, const QString &section, const QString &key, const QString &value)
{
    QByteArray bytes = old;
    const IniDocument doc = IniDocument::parse(bytes);
    const QString entryText = key + QLatin1Char('=') + value;
    const IniSection *found = doc.findSection(section);
    if (const IniLine *entry = found ? found->findEntry(key) : nullptr) {
        // The line keeps its key as the file spells it and its own line end.
        const QByteArray text = textcodec::encode(entry->key + QLatin1Char('=') + value);
        bytes.replace(entry->start, entry->end - entry->start, text);
    } else if (found) {
        insertLines(bytes, insertionPoint(*found), {entryText});
    } else {
        insertLines(bytes, doc.textEnd, {QLatin1Char('[') + section + QLatin1Char(']'), entryText});
    }
    return bytes;
}

QByteArray withoutKey(const QByteArray &old, const QString &section, const QString &key)
{
    QByteArray bytes = old;
    const IniDocument doc = IniDocument::parse(bytes);
    const IniSection *found = doc.findSection(section);
    if (!found)
        return bytes;
    // Every line of the key goes, so that the key no longer exists afterwards;
    // from the back so that the earlier positions stay valid.
    for (auto it = found->lines().rbegin(); it != found->lines().rend(); ++it) {
        if (it->isEntry && asciifold::equal(it->key, key))
            bytes.remove(it->start, it->next - it->start);
    }
    return bytes;
}

// ---- Snapshot access ----

struct SnapshotIni::Data {
    IniDocument doc;
};

SnapshotIni::SnapshotIni(const QByteArray &bytes)
    : d_(std::make_unique<Data>())
{
    d_->doc = IniDocument::parse(bytes);
}

SnapshotIni::~SnapshotIni() = default;
SnapshotIni::SnapshotIni(SnapshotIni &&other) noexcept = default;
SnapshotIni &SnapshotIni::operator=(SnapshotIni &&other) noexcept = default;

QString SnapshotIni::readString(const QString &section, const QString &key, const QString &def) const
{
    return d_->doc.readString(section, key, def);
}

bool SnapshotIni::keyExists(const QString &section, const QString &key) const
{
    return d_->doc.keyExists(section, key);
}
bool SnapshotIni::sectionExists(const QString &section) const
{
    return d_->doc.sectionExists(section);
}
QStringList SnapshotIni::keys(const QString &section) const
{
    return d_->doc.keys(section);
}
QStringList SnapshotIni::entries(const QString &section) const
{
    return d_->doc.entries(section);
}

void SnapshotIni::storeString(const QString &section, const QString &key, const QString &value)
{
    IniSection &found = d_->doc.section(section);
    if (IniLine *existing = found.findEntry(key)) {
        existing->key = key;
        existing->value = value;
        return;
    }
    IniLine entry;
    entry.isEntry = true;
    entry.key = key;
    entry.value = value;
    found.append(std::move(entry));
}

void SnapshotIni::deleteKey(const QString &section, const QString &key)
{
    if (IniSection *found = d_->doc.findSection(section))
        found->removeEntries(key);
}

void SnapshotIni::eraseSection(const QString &section)
{
    d_->doc.eraseSection(section);
}

QByteArray SnapshotIni::serialize() const
{
    QByteArray bytes;
    for (const IniSection &section : d_->doc.sections()) {
        bytes += textcodec::encode(QLatin1Char('[') + section.name + QLatin1Char(']')) + kCrLf;
        for (const IniLine &line : section.lines())
            bytes += textcodec::encode(line.asText()) + kCrLf;
        bytes += kCrLf;
    }
    return bytes;
}
