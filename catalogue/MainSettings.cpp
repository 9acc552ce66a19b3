/*
 * Turns the keys of an archive's config file into plain settings structs and string lists, and
 * deletes the files behind them. Callers either hand in an open reader or give only the archive's
 * paths, in which case a reader is opened here for that one call. Playlist titles, CD titles and
 * extension patterns share one numbered-key reader, so they follow the same rules on gaps,
 * duplicates and letter case.
 */
#include "catalogue/MainSettings.h"

#include "platform/FileSystem.h"
#include "store/ArchivePaths.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

#include <QFile>
#include <QHash>

namespace mainsettings {

namespace {

const QString kOptions = QStringLiteral("OPZIONI");
const QString kAutoFolder = QStringLiteral("AUTO-FOLDER");

// The values of "prefix" + N for N = 1, 2, ... while the key exists. An empty
// value keeps its place, so collection N always takes the value of its own key.
// The section is read once: an archive may hold thousands of collections.
QStringList readNumbered(const IniReader &ini, const QString &section, const QString &prefix)
{
    QHash<QString, QString> values;
    for (const QString &entry : ini.entries(section)) {
        // Split at the first '=' only, so a value may hold others: "pl3=A=B" gives key "pl3" and
        // value "A=B".
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString key = foldAscii(entry.left(equals));
        // Of keys equal once folded, such as "PL1" and "pl1", the first one wins.
        if (!values.contains(key))
            values.insert(key, entry.mid(equals + 1));
    }
    QStringList found;
    const QString lowerPrefix = foldAscii(prefix);
    // The first gap ends the list: with pl1, pl2 and pl4 present, two values come back and pl4 is
    // ignored.
    for (int n = 1;; ++n) {
        const auto value = values.constFind(lowerPrefix + QString::number(n));
        if (value == values.constEnd())
            break;
        found.append(*value);
    }
    return found;
}

} // namespace

CopyOptions readCopyOptions(const IniReader &ini, const IFileSystem &fs)
{
    CopyOptions options;
    options.CopyToDefault = ini.readBool(kOptions, QStringLiteral("CopyToDefault"), false);
    options.DefaultCopyFolder = ini.readString(kOptions, QStringLiteral("CopyToFolder"), kDefaultFolder);
    if (!fs.DirectoryExists(options.DefaultCopyFolder))
        options.DefaultCopyFolder = kDefaultFolder;
    // An empty value (only possible by editing the file) counts as the default drive.
    const QString drive = ini.readString(kOptions, QStringLiteral("CopyFromCdDrive"), QStringLiteral("C"));
    // front() needs a non-empty string, hence the test; "D:\" gives 'D'.
    options.DefaultCdDrive = drive.isEmpty() ? QLatin1Char('C') : drive.front();
    options.CopyFromCDdefault = ini.readBool(kOptions, QStringLiteral("CopyFromCDdefault"), false);
    return options;
}

void readCollectionSettings(const IniReader &ini, const ArchivePaths &paths, const StatusFn &status,
                            CollectionSettings &s)
{
    // Start from defaults: FileTitles and HasSingleFiles are set only when "IsList" is on, and
    // would otherwise keep what the caller's struct held before.
    s = CollectionSettings();
    s.AutoScan = ini.readBool(kAutoFolder, QStringLiteral("StartFolderScan"), false);
    s.AutoFolderPath = ini.readString(kAutoFolder, QStringLiteral("Autofolderpath"), QString());
    s.AutoRecurse = ini.readBool(kAutoFolder, QStringLiteral("StartFolderRecurse"), false);
    s.AutoFolderTitle = ini.readString(kAutoFolder, QStringLiteral("Foldtitle"), QString());

    status(QStringLiteral("Caricamento titoli ..."));
    s.PlaylistTitles = readNumbered(ini, QStringLiteral("TITOLI-PLAYLIST"), QStringLiteral("pl"));
    s.PlaylistCount = int(s.PlaylistTitles.size());
    s.CdTitles = readNumbered(ini, QStringLiteral("TITOLI-CD"), QStringLiteral("cd"));
    s.CdCount = int(s.CdTitles.size());

    if (ini.readBool(QStringLiteral("TITOLO-FILE"), QStringLiteral("IsList"), false)) {
        // The flag is set after the read, so it stays false when the read raises an error.
        s.FileTitles = listfile::read(paths.fileTitles());
        s.HasSingleFiles = true;
    }
}

QStringList readExtension(const ArchivePaths &paths)
{
    const DirectIni ini(paths.configFile());
    return readNumbered(ini, QStringLiteral("ESTENSIONI"), QStringLiteral("est"));
}

CollectionSettings readOptions(const ArchivePaths &paths, const StatusFn &status)
{
    const SnapshotIni ini(paths.configFile());
    status(QStringLiteral("Lettura impostazioni ..."));
    CollectionSettings settings;
    // An error raised in here also discards the settings read so far, since they are local to this
    // function.
    readCollectionSettings(ini, paths, status, settings);
    return settings;
}

void deleteSettingsFiles(const ArchivePaths &paths)
{
    // Each removal is tried whatever became of the one before; the results are ignored.
    QFile::remove(paths.configFile());
    QFile::remove(paths.fileTitles());
    QFile::remove(paths.fileList());
}

} // namespace mainsettings
