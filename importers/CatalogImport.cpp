/*
 * Turns a catalog file into a plan and the plan into CD collections. Planning parses the file,
 * asks sameDiscs which volumes the archive holds, and gives each volume a state and an imported
 * flag, storing nothing. The totals, the status texts and importCatalog all go by that flag.
 * importCatalog does not compare with the archive again, so the plan describes the archive as it
 * was when planned.
 */
#include "importers/CatalogImport.h"

#include "importers/DiscCompare.h"
#include "importers/NewCollection.h"
#include "platform/RawBuffer.h"
#include "store/Archive.h"
#include "store/IniFile.h"

#include <algorithm>

namespace importers {

// New and NoSongs return a finished text. The other two states leave the switch and take their
// ending from imported, since such a volume may be skipped or stored once more.
QString PlannedVolume::status() const
{
    QString text;
    switch (state) {
    case VolumeState::New:
        return QStringLiteral("da importare");
    case VolumeState::NoSongs:
        return QStringLiteral("nessuna canzone, saltato");
    case VolumeState::SameDisc:
        text = QStringLiteral("già nell'archivio come CD %1 (\"%2\")").arg(number).arg(title);
        break;
    case VolumeState::SameTitle:
        text = QStringLiteral("c'è già il CD %1 con questo titolo").arg(number);
        break;
    }
    return text + (imported ? QStringLiteral(", importato di nuovo") : QStringLiteral(", saltato"));
}

std::size_t CatalogPlan::importedVolumes() const
{
    return std::size_t(std::count_if(volumes.begin(), volumes.end(), [](const PlannedVolume &v) { return v.imported; }));
}

std::size_t CatalogPlan::importedSongs() const
{
    std::size_t songs = 0;
    for (const PlannedVolume &v : volumes)
        songs += v.imported ? v.volume.songs : 0;
    return songs;
}

namespace {

// Just 1 takes the singular, so 0 gives "0 volumi".
QString counted(std::size_t n, const char *one, const char *many)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace

QString CatalogPlan::summary() const
{
    std::size_t already = 0;
    std::size_t empty = 0;
    for (const PlannedVolume &v : volumes) {
        // A volume the archive holds but that is imported again is already in the first count, so
        // it is left out here. One new volume of 10 songs and one skipped SameDisc give "1 volume
        // con 10 canzoni da importare; 1 già nell'archivio, saltato."
        already += !v.imported && (v.state == VolumeState::SameDisc || v.state == VolumeState::SameTitle);
        empty += v.state == VolumeState::NoSongs;
    }
    QString text = counted(importedVolumes(), "volume", "volumi") + QStringLiteral(" con ")
        + counted(importedSongs(), "canzone", "canzoni") + QStringLiteral(" da importare");
    if (already > 0)
        text += QStringLiteral("; ") + counted(already, "già nell'archivio, saltato", "già nell'archivio, saltati");
    if (empty > 0)
        text += QStringLiteral("; ") + counted(empty, "senza canzoni, saltato", "senza canzoni, saltati");
    return text + u'.';
}

CatalogPlan planCatalogImport(const Archive &archive, std::vector<CatalogVolume> volumes, bool again)
{
    QStringList cdTitles;
    // Must run before the loop below moves the volumes away, because the callback reads their
    // paths. The titles come from the same read of the archive as the numbers.
    const std::vector<int> sameDisc =
        sameDiscs(archive, volumes.size(), [&volumes](std::size_t i) { return volumes[i].paths(); }, &cdTitles);

    CatalogPlan plan;
    plan.volumes.reserve(volumes.size());
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        PlannedVolume planned;
        planned.volume = std::move(volumes[i]);
        // An exact, case-sensitive search: the first CD with this title wins, and position 0 is CD
        // 1.
        const qsizetype sameTitle = cdTitles.indexOf(planned.volume.name);
        // The order of the tests matters: a volume with the songs of CD 4 and the title of CD 9
        // becomes SameDisc with number 4.
        if (planned.volume.songs == 0) {
            planned.state = VolumeState::NoSongs;
        } else if (sameDisc[i] > 0) {
            planned.state = VolumeState::SameDisc;
            planned.number = sameDisc[i];
            planned.title = cdTitles.value(sameDisc[i] - 1);
        } else if (sameTitle >= 0) {
            planned.state = VolumeState::SameTitle;
            planned.number = int(sameTitle) + 1;
            planned.title = planned.volume.name;
        }
        planned.imported = planned.state == VolumeState::New || (again && planned.state != VolumeState::NoSongs);
        plan.volumes.push_back(std::move(planned));
    }
    return plan;
}

CatalogPlan planCatalogImport(const Archive &archive, const QString &hostFile, CatalogFormat format,
                              const QStringList &patterns, bool again)
{
    // Checked before the bytes are read into memory. The shift turns bytes into MB: 1 << 30 gives
    // 1024.
    if (archive.fileSize(hostFile) > kMaxCatalogFile)
        throw ImportRefused(QStringLiteral("Il file supera %1 MB. Il catalogo non è importato.").arg(kMaxCatalogFile >> 20));
    RawBuffer<char> bytes;
    archive.readBytes(hostFile, bytes);
    return planCatalogImport(archive, readCatalog(QByteArrayView(bytes.data(), qsizetype(bytes.size())), format, patterns),
                             again);
}

void importCatalog(Archive &archive, CatalogPlan &plan, bool inStatistics)
{
    if (plan.importedVolumes() == 0)
        throw ImportRefused(QStringLiteral("Nel catalogo non c'è alcun volume da importare."));
    const bool withTags =
        std::any_of(plan.volumes.begin(), plan.volumes.end(), [](const PlannedVolume &v) { return v.imported && v.volume.hasTags(); });
    if (withTags)
        archive.makeTagsFolder();
    ArchiveChange change(archive);
    SnapshotIni ini = change.config();
    // Asked for once; the loop then counts on by itself. If 41 is next and the second of three
    // volumes is skipped, numbers becomes 41, 0, 42.
    int number = nextNumber(ini, CollectionKind::Cd);
    std::vector<int> numbers(plan.volumes.size(), 0);
    for (std::size_t i = 0; i < plan.volumes.size(); ++i) {
        const PlannedVolume &planned = plan.volumes[i];
        if (!planned.imported)
            continue;
        const CatalogVolume &volume = planned.volume;
        stageCollection(change, ini, CollectionKind::Cd, number, volume.listBytes, volume.name, !inStatistics,
                        volume.hasTags() ? &volume.tags : nullptr);
        numbers[i] = number++;
    }
    change.putConfig(ini);
    change.commit();
    // Written back after the commit, so an exception on the way leaves storedAs as it was. Skipped
    // volumes get 0.
    for (std::size_t i = 0; i < plan.volumes.size(); ++i)
        plan.volumes[i].storedAs = numbers[i];
}

} // namespace importers
