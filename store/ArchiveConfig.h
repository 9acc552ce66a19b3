#pragma once

#include "store/CollectionKind.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class IniReader;
class IniWriter;
class SnapshotIni;

// Every section and key of config.ini, grouped by what they describe, each
// group with its reading and writing side by side. Callers open the file in
// the access mode their command uses and hand it in; nothing else in the
// program spells a section or a key.
namespace config {

// ---- Copy options: [OPZIONI] ------------------------------------------------

// The stored values as they stand (defaults for missing keys).
struct CopyOptions {
    bool copyToDefault = false;  // "Cartella predefinita" on
    QString copyToFolder;        // default "C:\"
    QString cdDrive;             // default "C"
    bool cdDriveDefault = false; // "Drive predefinito" on
};

CopyOptions readCopyOptions(const IniReader &ini);
// The drive options: whether the default drive is on, then its letter. An
// empty letter (no CD drive to take one from) keeps the stored one.
void writeDriveOptions(IniWriter &ini, bool isDefault, const QString &letter);
// The folder options: whether the default folder is on, then the folder.
void writeFolderOptions(IniWriter &ini, bool isDefault, const QString &folder);

// ---- Collection titles: [TITOLI-CD], [TITOLI-PLAYLIST] -----------------------
// CDs and playlists are numbered 1, 2, ... without gaps; readers stop at the
// first number without a key.

// "cd" + N or "pl" + N.
QString numberedKey(CollectionKind kind, int number);

// The titles of the unbroken run of keys 1, 2, ...: entry N-1 is collection
// N's own value, an empty one included. Its size is the number of collections.
QStringList readTitles(const IniReader &ini, CollectionKind kind);
bool titleExists(const IniReader &ini, CollectionKind kind, int number);
void writeTitle(IniWriter &ini, CollectionKind kind, int number, const QString &title);
void deleteTitle(IniWriter &ini, CollectionKind kind, int number);

// ---- Exclusions from the statistics: [ESCLUDI-CD], [ESCLUDI-PLAYLIST] -------
// A collection is excluded while its key exists; the value (its title when it
// was excluded) is only shown.

struct ExclusionEntry {
    QString key;   // as the file spells it, "cd12"
    QString title; // everything after the first "="
    // The text after the key's first two characters: "12" for "cd12".
    QString numberText() const { return key.mid(2); }
};

// The entries of one kind in file order, the first of each key.
QList<ExclusionEntry> readExclusionEntries(const IniReader &ini, CollectionKind kind);
// The collection an entry excludes: N for the key "cd" + N or "pl" + N (any
// letter case, N from 1 written without leading zeros), the key the
// exclusion test looks for. Nothing for any other key ("pl", "plx", "pl03").
std::optional<int> exclusionNumber(CollectionKind kind, const ExclusionEntry &entry);

// Every exclusion at once, for loads that ask about many collections.
class Exclusions {
public:
    static Exclusions read(const IniReader &ini);
    // CDs look in [ESCLUDI-CD]; every other kind in [ESCLUDI-PLAYLIST].
    bool contains(CollectionKind kind, int number) const;

private:
    QSet<QString> cdKeys_; // folded
    QSet<QString> playlistKeys_;
};

bool isExcluded(const IniReader &ini, CollectionKind kind, int number);
void writeExclusion(IniWriter &ini, CollectionKind kind, int number, const QString &title);
void deleteExclusion(IniWriter &ini, CollectionKind kind, int number);
// The key "cd" or "pl" + `numberText`, as an exclusions list row names it.
void deleteExclusion(IniWriter &ini, CollectionKind kind, const QString &numberText);
// The entry's own key, as the file spells it (ASCII case ignored).
void deleteExclusion(IniWriter &ini, CollectionKind kind, const ExclusionEntry &entry);

// ---- The auto-scan folder: [AUTO-FOLDER] ------------------------------------

struct AutoFolder {
    bool scan = false;    // scan it at every load
    QString path;         // archive form
    bool recurse = false; // subfolders too
    QString title;
};

AutoFolder readAutoFolder(const IniReader &ini);
// Writes the four keys in the order the folder dialog stores them.
void writeAutoFolder(IniWriter &ini, const AutoFolder &folder);
void writeAutoFolderTitle(IniWriter &ini, const QString &title);
void eraseAutoFolder(SnapshotIni &ini);

// ---- Recognised patterns: [ESTENSIONI] --------------------------------------

// "est1", "est2", ... while they exist; empty when "est1" is missing.
QStringList readPatterns(const IniReader &ini);
// Replaces the whole section by "est1" to "est" + K, in list order.
void writePatterns(SnapshotIni &ini, const QStringList &patterns);
// Whether a single song is of a recognised kind, as its addition and its
// edit check it: "*." followed by the song's last three characters (the whole
// text when it is shorter), in lower case, equals some pattern in lower case.
// A pattern whose extension is not three characters long never matches.
bool hasRecognisedExtension(const QString &song, const QStringList &patterns);

// ---- Single songs: [TITOLO-FILE] --------------------------------------------

bool readHasSingleSongs(const IniReader &ini);
void writeHasSingleSongs(IniWriter &ini, bool present);
// config.ini's text with "IsList" on, as a direct write sets it.
QByteArray withSingleSongsPresent(const QByteArray &configText);

// ---- Preferred chart: [STATISTICHE] -----------------------------------------

struct ChartPreference {
    int kind = 1;                           // "Tipo"
    QString support = QStringLiteral("CD"); // "Sel"
};

// The preferred chart when one is to be shown at opening ("LoadPref" present
// and true; a value that is no number counts as true); nothing otherwise.
std::optional<ChartPreference> readChartPreference(const IniReader &ini);
// "Loadpref", then "Tipo", then, for kind 4 only, "Sel".
void writeChartPreference(IniWriter &ini, bool loadAtOpening, int kind, const QString &support);

} // namespace config
