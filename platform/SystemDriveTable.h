#pragma once

#include "platform/Drives.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// One line of a mount table.
struct MountEntry {
    QString source; // device, image file or file system name
    QString mountPoint;
    QString fsType;
    QString root = QStringLiteral("/"); // the part of the source's file system mounted there
};

// A disc the drive table lists: a mounted optical disc or disc image, or an
// optical drive without a mounted disc (mount point empty).
struct DiscMount {
    QString device; // the block device or image file, also the order of the letters
    QString mountPoint;
};

namespace drivetable {

// The lines of /proc/self/mountinfo.
QList<MountEntry> parseMountInfo(const QByteArray &text);
// The lines of /proc/mounts, or of the table fuseiso keeps in ~/.mtab.fuseiso.
QList<MountEntry> parseMountTable(const QByteArray &text);

// The volume label of an ISO 9660 disc: `descriptors` are the disc's bytes
// from sector 16 (offset 32768) on. Nothing when no primary volume
// descriptor is there.
std::optional<QString> parseVolumeLabel(const QByteArray &descriptors);

// A name of /dev/disk/by-label, "\x20" escapes and all, as the label's text.
QString decodeByLabelName(const QString &name);

// The discs, in the order of their device names: every optical drive of
// `opticalDevices` (once, with its mount point when a disc is mounted), every
// mounted ISO 9660 or UDF file system and every image mounted with fuseiso
// (its image file found in `fuseisoTable`).
QList<DiscMount> findDiscs(const QStringList &opticalDevices, const QList<MountEntry> &mounts,
                           const QList<MountEntry> &fuseisoTable);

// The whole table: C: the home folder, the discs from D: on (never past Y:),
// Z: the root.
QList<Drive> makeDriveTable(const QString &homePath, const QList<Drive> &discs);

} // namespace drivetable

// The drive table of this machine, read again whenever the mounts change.
class SystemDriveTable : public IDriveTable {
public:
    QList<Drive> drives() const override;

private:
    mutable std::mutex mutex_;
    mutable QByteArray systemState_; // what the last table was built from
    mutable QList<Drive> table_;
};
