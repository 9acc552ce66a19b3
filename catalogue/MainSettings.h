#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

class ArchivePaths;
class IFileSystem;
class IniReader;

// Shows a step of a long operation in the main window's status line.
using StatusFn = std::function<void(const QString &)>;

// The copy options of the main window, from section "OPZIONI".
struct CopyOptions {
    bool CopyToDefault = false;     // "Cartella predefinita" checked
    QString DefaultCopyFolder;      // "C:\" when the stored folder does not exist
    QChar DefaultCdDrive;           // first character of CopyFromCdDrive
    bool CopyFromCDdefault = false; // "Drive predefinito" checked
};

// What the catalogue loader needs: the auto-scan folder and the collections.
struct CollectionSettings {
    QStringList PlaylistTitles; // entry N-1 is the title of playlist N, an empty one included
    int PlaylistCount = 0;
    QStringList CdTitles;
    int CdCount = 0;
    QStringList FileTitles;     // the lines of "data\filetitle.dat"
    bool HasSingleFiles = false;
    bool AutoScan = false;
    QString AutoFolderPath;
    bool AutoRecurse = false;
    QString AutoFolderTitle;
};

namespace mainsettings {

inline const QString kDefaultFolder = QStringLiteral("C:\\");

CopyOptions readCopyOptions(const IniReader &ini, const IFileSystem &fs);

// Reads the auto-scan settings, then the titles ("Caricamento titoli ..."),
// then the single songs' titles when "IsList" is on; a missing
// "data\filetitle.dat" then raises "Cannot open file", leaving what was read
// before it in `settings`.
void readCollectionSettings(const IniReader &ini, const ArchivePaths &paths, const StatusFn &status,
                            CollectionSettings &settings);

// The recognised patterns: "est1", "est2", ... of "ESTENSIONI" while they exist.
QStringList readExtension(const ArchivePaths &paths);

// The collection settings over one snapshot of config.ini, for callers without a window.
CollectionSettings readOptions(const ArchivePaths &paths, const StatusFn &status);

// Forgets the archive's settings and single songs: deletes config.ini,
// "data\filetitle.dat" and "data\filelist.dat". A file that cannot be deleted stays.
void deleteSettingsFiles(const ArchivePaths &paths);

} // namespace mainsettings
