/*
 * Translates between typed settings and section and key operations on an INI reader or writer that
 * the caller has opened. Reading supplies a default for an absent setting; writing only issues key
 * changes to the object handed in. Collections and patterns share one numbering scheme, a
 * lower-case prefix plus N from 1, and their lists end at the first gap. Exclusions reuse the
 * title keys in sections of their own, so the same number ties an exclusion to its collection.
 */
#include "store/ArchiveConfig.h"

#include "platform/AsciiFold.h"
#include "store/IniFile.h"

#include <QHash>

namespace config {

namespace {

// Existing files hold these spellings: after a change to one, entries stored under the old name
// are no longer found.
const QString kOptions = QStringLiteral("OPZIONI");
const QString kCdTitles = QStringLiteral("TITOLI-CD");
const QString kPlaylistTitles = QStringLiteral("TITOLI-PLAYLIST");
const QString kCdExclusions = QStringLiteral("ESCLUDI-CD");
const QString kPlaylistExclusions = QStringLiteral("ESCLUDI-PLAYLIST");
const QString kAutoFolder = QStringLiteral("AUTO-FOLDER");
const QString kPatterns = QStringLiteral("ESTENSIONI");
const QString kSingleSongs = QStringLiteral("TITOLO-FILE");
const QString kStatistics = QStringLiteral("STATISTICHE");

const QString kDefaultFolder = QStringLiteral("C:\\");

QString titlesSection(CollectionKind kind)
{
    return kind == CollectionKind::Cd ? kCdTitles : kPlaylistTitles;
}

QString exclusionsSection(CollectionKind kind)
{
    return kind == CollectionKind::Cd ? kCdExclusions : kPlaylistExclusions;
}

// Both prefixes must stay lower case, since folded keys are compared with them exactly, and two
// characters long, since ExclusionEntry::numberText drops exactly two.
QString keyPrefix(CollectionKind kind)
{
    return kind == CollectionKind::Cd ? QStringLiteral("cd") : QStringLiteral("pl");
}

// Whether `key` is `lowerPrefix` + `number` (letters of the prefix in any case).
bool isNumberedKey(QStringView key, const QString &lowerPrefix, int number)
{
    // The length test rules out leading zeros and extra text: for "cd" and 12 the key must have
    // four characters, so "cd012" fails.
    const QString digits = QString::number(number);
    if (key.size() != lowerPrefix.size() + digits.size() || !key.endsWith(digits))
        return false;
    return asciifold::lower(key.left(lowerPrefix.size()).toString()) == lowerPrefix;
}

// The values of "prefix" + N for N = 1, 2, ... while the key exists. The
// section is listed once: an archive may hold thousands of collections.
QStringList readNumbered(const IniReader &ini, const QString &section, const QString &prefix)
{
    const QStringList entries = ini.entries(section);
    const QString lowerPrefix = asciifold::lower(prefix);
    // Written by the program, the keys stand in order from 1 and nothing
    // else is there: then each entry is the next number.
    QStringList found;
    for (const QString &entry : entries) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // The expected number is one more than the values found so far, so a gap, a swapped pair
        // or a foreign key ends this pass.
        if (!isNumberedKey(QStringView(entry).left(equals), lowerPrefix, int(found.size()) + 1))
            break;
        // Only the first "=" separates: "cd3=A=B" gives "A=B".
        found.append(entry.mid(equals + 1));
    }
    if (found.size() == entries.size())
        return found;
    // The partial run is dropped and rebuilt by lookup, which ignores file order: "cd2=B" before
    // "cd1=A" stops the first pass at once, then the map yields A, B and ends at 3.
    found.clear();

    QHash<QString, QString> values;
    for (const QString &entry : entries) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        values.insert(asciifold::lower(entry.left(equals)), entry.mid(equals + 1));
    }
    for (int n = 1;; ++n) {
        const auto value = values.constFind(lowerPrefix + QString::number(n));
        if (value == values.constEnd())
            break;
        found.append(*value);
    }
    return found;
}

// Folding the stored keys lets Exclusions::contains find "CD12" through the lower-case key it
// builds.
QSet<QString> foldedKeys(const IniReader &ini, const QString &section)
{
    QSet<QString> keys;
    for (const QString &key : ini.keys(section))
        keys.insert(asciifold::lower(key));
    return keys;
}

} // namespace

// ---- Copy options ----

CopyOptions readCopyOptions(const IniReader &ini)
{
    CopyOptions options;
    options.copyToDefault = ini.readBool(kOptions, QStringLiteral("CopyToDefault"), false);
    options.copyToFolder = ini.readString(kOptions, QStringLiteral("CopyToFolder"), kDefaultFolder);
    options.cdDrive = ini.readString(kOptions, QStringLiteral("CopyFromCdDrive"), QStringLiteral("C"));
    options.cdDriveDefault = ini.readBool(kOptions, QStringLiteral("CopyFromCDdefault"), false);
    return options;
}

void writeDriveOptions(IniWriter &ini, bool isDefault, const QString &letter)
{
    ini.writeBool(kOptions, QStringLiteral("CopyFromCDdefault"), isDefault);
    if (!letter.isEmpty())
        ini.writeString(kOptions, QStringLiteral("CopyFromCdDrive"), letter);
}

void writeFolderOptions(IniWriter &ini, bool isDefault, const QString &folder)
{
    ini.writeBool(kOptions, QStringLiteral("CopyToDefault"), isDefault);
    ini.writeString(kOptions, QStringLiteral("CopyToFolder"), folder);
}

// ---- Collection titles ----

QString numberedKey(CollectionKind kind, int number)
{
    return keyPrefix(kind) + QString::number(number);
}

QStringList readTitles(const IniReader &ini, CollectionKind kind)
{
    return readNumbered(ini, titlesSection(kind), keyPrefix(kind));
}

// Tests one key, not the run: with only "cd1" and "cd3" stored, number 3 exists here while
// readTitles returns a single title.
bool titleExists(const IniReader &ini, CollectionKind kind, int number)
{
    return ini.keyExists(titlesSection(kind), numberedKey(kind, number));
}

void writeTitle(IniWriter &ini, CollectionKind kind, int number, const QString &title)
{
    ini.writeString(titlesSection(kind), numberedKey(kind, number), title);
}

// Renumbers nothing: deleting 2 of three titles cuts readTitles to one, so the caller must close
// the gap to keep the later ones visible.
void deleteTitle(IniWriter &ini, CollectionKind kind, int number)
{
    ini.deleteKey(titlesSection(kind), numberedKey(kind, number));
}

// ---- Exclusions ----

QList<ExclusionEntry> readExclusionEntries(const IniReader &ini, CollectionKind kind)
{
    QList<ExclusionEntry> result;
    for (const QString &entry : ini.entries(exclusionsSection(kind))) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        result.append(ExclusionEntry{entry.left(equals), entry.mid(equals + 1)});
    }
    return result;
}

std::optional<int> exclusionNumber(CollectionKind kind, const ExclusionEntry &entry)
{
    bool isNumber = false;
    const int number = entry.numberText().toInt(&isNumber, 10);
    // Rebuilding the key from the parsed number checks prefix and spelling together: "CD12" folds
    // to "cd12" and gives 12, while "xy12" also parses as 12 but differs from "cd12" and is
    // refused.
    if (!isNumber || number < 1 || asciifold::lower(entry.key) != numberedKey(kind, number))
        return std::nullopt;
    return number;
}

// Takes a copy of both key sets, so exclusions written or deleted afterwards do not show until it
// is read again.
Exclusions Exclusions::read(const IniReader &ini)
{
    Exclusions e;
    e.cdKeys_ = foldedKeys(ini, kCdExclusions);
    e.playlistKeys_ = foldedKeys(ini, kPlaylistExclusions);
    return e;
}

bool Exclusions::contains(CollectionKind kind, int number) const
{
    const QSet<QString> &keys = kind == CollectionKind::Cd ? cdKeys_ : playlistKeys_;
    return keys.contains(numberedKey(kind, number));
}

bool isExcluded(const IniReader &ini, CollectionKind kind, int number)
{
    return ini.keyExists(exclusionsSection(kind), numberedKey(kind, number));
}

void writeExclusion(IniWriter &ini, CollectionKind kind, int number, const QString &title)
{
    ini.writeString(exclusionsSection(kind), numberedKey(kind, number), title);
}

void deleteExclusion(IniWriter &ini, CollectionKind kind, int number)
{
    deleteExclusion(ini, kind, QString::number(number));
}

// The text is appended unchanged, so "03" removes "cd03", a key the overload taking an int cannot
// name.
void deleteExclusion(IniWriter &ini, CollectionKind kind, const QString &numberText)
{
    ini.deleteKey(exclusionsSection(kind), keyPrefix(kind) + numberText);
}

void deleteExclusion(IniWriter &ini, CollectionKind kind, const ExclusionEntry &entry)
{
    ini.deleteKey(exclusionsSection(kind), entry.key);
}

// ---- The auto-scan folder ----

AutoFolder readAutoFolder(const IniReader &ini)
{
    AutoFolder folder;
    folder.scan = ini.readBool(kAutoFolder, QStringLiteral("StartFolderScan"), false);
    folder.path = ini.readString(kAutoFolder, QStringLiteral("Autofolderpath"), QString());
    folder.recurse = ini.readBool(kAutoFolder, QStringLiteral("StartFolderRecurse"), false);
    folder.title = ini.readString(kAutoFolder, QStringLiteral("Foldtitle"), QString());
    return folder;
}

void writeAutoFolder(IniWriter &ini, const AutoFolder &folder)
{
    ini.writeBool(kAutoFolder, QStringLiteral("StartFolderScan"), folder.scan);
    ini.writeBool(kAutoFolder, QStringLiteral("StartFolderRecurse"), folder.recurse);
    ini.writeString(kAutoFolder, QStringLiteral("Autofolderpath"), folder.path);
    writeAutoFolderTitle(ini, folder.title);
}

void writeAutoFolderTitle(IniWriter &ini, const QString &title)
{
    ini.writeString(kAutoFolder, QStringLiteral("Foldtitle"), title);
}

void eraseAutoFolder(SnapshotIni &ini)
{
    ini.eraseSection(kAutoFolder);
}

// ---- Recognised patterns ----

QStringList readPatterns(const IniReader &ini)
{
    return readNumbered(ini, kPatterns, QStringLiteral("est"));
}

void writePatterns(SnapshotIni &ini, const QStringList &patterns)
{
    // Without the erase, going from three patterns to two would leave the old "est3" in place and
    // readPatterns would still return three.
    ini.eraseSection(kPatterns);
    for (qsizetype i = 0; i < patterns.size(); ++i)
        ini.writeString(kPatterns, QStringLiteral("est") + QString::number(i + 1), patterns[i]);
}

bool hasRecognisedExtension(const QString &song, const QStringList &patterns)
{
    // The dot is supplied here, not looked for in the song: "Song.MP3" gives "*.mp3", and so does
    // "xmp3", while "a.flac" gives "*.lac" and misses "*.flac".
    const QString ending = (QStringLiteral("*.") + song.right(3)).toLower();
    for (const QString &pattern : patterns) {
        if (pattern.toLower() == ending)
            return true;
    }
    return false;
}

// ---- Single songs ----

bool readHasSingleSongs(const IniReader &ini)
{
    return ini.readBool(kSingleSongs, QStringLiteral("IsList"), false);
}

void writeHasSingleSongs(IniWriter &ini, bool present)
{
    ini.writeBool(kSingleSongs, QStringLiteral("IsList"), present);
}

// Works on the file's bytes in memory rather than through an IniWriter; the caller gets the new
// text back and has to store it.
QByteArray withSingleSongsPresent(const QByteArray &configText)
{
    return withEntry(configText, kSingleSongs, QStringLiteral("IsList"), QStringLiteral("1"));
}

// ---- Preferred chart ----

std::optional<ChartPreference> readChartPreference(const IniReader &ini)
{
    const QString load = QStringLiteral("LoadPref");
    // The presence test is needed because the fallback passed to readBool is true: without it a
    // file lacking the key would count as wanting the chart.
    if (!ini.keyExists(kStatistics, load) || !ini.readBool(kStatistics, load, true))
        return std::nullopt;
    ChartPreference preference;
    preference.support = ini.readString(kStatistics, QStringLiteral("Sel"), QStringLiteral("CD"));
    preference.kind = ini.readInteger(kStatistics, QStringLiteral("Tipo"), 1);
    return preference;
}

void writeChartPreference(IniWriter &ini, bool loadAtOpening, int kind, const QString &support)
{
    ini.writeBool(kStatistics, QStringLiteral("Loadpref"), loadAtOpening);
    ini.writeInteger(kStatistics, QStringLiteral("Tipo"), kind);
    // For other kinds the stored "Sel" is left alone, so after kind 4 with one support and then
    // kind 2, readChartPreference returns kind 2 with that earlier support.
    if (kind == 4)
        ini.writeString(kStatistics, QStringLiteral("Sel"), support);
}

} // namespace config
