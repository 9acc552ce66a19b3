/*
 * Builds the table of drive letters from the optical devices, the kernel's mount table and
 * fuseiso's own table. The raw texts are read on each request and compared with those behind the
 * stored table; only a difference leads to parsing. Then device links are resolved, mounts are
 * matched with drives into a sorted list of discs, labels are read for the mounted ones, and
 * letters are given in that order. The parsing and matching steps work on their arguments alone,
 * while reading the system is kept to the helpers near the end.
 */
#include "platform/SystemDriveTable.h"

#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

namespace {

// ISO 9660 volume descriptors start at sector 16; a disc rarely has more
// than a handful.
constexpr qsizetype kSectorSize = 2048;
constexpr qsizetype kFirstDescriptorOffset = 16 * kSectorSize;
// Sixteen sectors of 2048 bytes, so at most 32768 bytes are read for a label.
constexpr qsizetype kDescriptorsRead = 16;

} // namespace

namespace drivetable {

namespace {

// Mount tables write a blank, a tab, a new line and a backslash in a path as
// "\040", "\011", "\012" and "\134".
QString unescapeMountField(const QByteArray &field)
{
    // Collected as bytes and decoded only at the end, since an escape yields a single byte, which
    // may be just part of a character.
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size()
            && std::all_of(field.begin() + i + 1, field.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            // Three octal digits make one byte: "\040" gives 0, 4 and 0, so 4 << 3 = 32, a blank.
            // The loop's own step then passes the fourth character.
            bytes += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            bytes += field[i];
        }
    }
    return QFile::decodeName(bytes);
}

QList<QByteArray> fieldsOf(const QByteArray &line)
{
    // Neighbouring blanks give empty fields rather than being merged, so the other fields keep
    // their positions.
    return line.split(' ');
}

// Orders "/dev/sr2" before "/dev/sr10": runs of digits compare by their value.
bool deviceNameLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            const QStringView numberA = QStringView(a).mid(i, endA - i);
            const QStringView numberB = QStringView(b).mid(j, endB - j);
            const qulonglong valueA = numberA.toULongLong();
            const qulonglong valueB = numberB.toULongLong();
            // Runs of equal value, such as "2" and "02", decide nothing; the comparison goes on
            // behind both, even if their lengths differ.
            if (valueA != valueB)
                return valueA < valueB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name is used up here, so the one with nothing left comes first: "/dev/sr" before
    // "/dev/sr0".
    return a.size() - i < b.size() - j;
}

// The image file behind a fuseiso mount: fuseiso names its file system just
// "fuseiso" in the kernel's table and records the image in its own table.
QString fuseisoImage(const MountEntry &mount, const QList<MountEntry> &fuseisoTable)
{
    // Searched from the end, so that of several records for one mount point the last one written
    // counts. Without a record the kernel's name stays, which findDiscs() accepts although it is
    // no path.
    for (auto it = fuseisoTable.crbegin(); it != fuseisoTable.crend(); ++it) {
        if (it->mountPoint == mount.mountPoint)
            return it->source;
    }
    return mount.source;
}

bool isDiscFileSystem(const QString &fsType)
{
    return fsType == u"iso9660" || fsType == u"udf";
}

} // namespace

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    // "36 35 98:0 / /mnt/disc ro,relatime shared:1 - iso9660 /dev/sr0 ro"
    QList<MountEntry> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = fieldsOf(line);
        // A varying number of optional fields stands between the sixth field and the "-", so type
        // and source are counted from the separator. In the line above "-" is field 7, the type
        // field 8 and the source field 9. The search starts at 6 so that a "-" among the fixed
        // fields is not taken for it.
        const qsizetype separator = fields.indexOf(QByteArray("-"), 6);
        if (fields.size() < 6 || separator < 0 || separator + 2 >= fields.size())
            continue;
        mounts.append({unescapeMountField(fields[separator + 2]), unescapeMountField(fields[4]),
                       unescapeMountField(fields[separator + 1]), unescapeMountField(fields[3])});
    }
    return mounts;
}

QList<MountEntry> parseMountTable(const QByteArray &text)
{
    // "/dev/sr0 /mnt/disc iso9660 ro,relatime 0 0"
    QList<MountEntry> mounts;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = fieldsOf(line);
        // Also drops the empty piece behind the last new line.
        if (fields.size() < 3 || fields[0].isEmpty())
            continue;
        // This format does not tell which part of a file system is mounted, so the root keeps its
        // default "/" and findDiscs() takes each entry as a whole disc.
        mounts.append({unescapeMountField(fields[0]), unescapeMountField(fields[1]), unescapeMountField(fields[2])});
    }
    return mounts;
}

std::optional<QString> parseVolumeLabel(const QByteArray &descriptors)
{
    // Each volume descriptor is one sector: its type, "CD001", and for the
    // primary one (type 1) the volume identifier at bytes 40 to 71. Type 255
    // ends the set.
    for (qsizetype offset = 0; offset + kSectorSize <= descriptors.size(); offset += kSectorSize) {
        const QByteArray sector = descriptors.mid(offset, kSectorSize);
        if (sector.mid(1, 5) != "CD001")
            return std::nullopt;
        const auto type = static_cast<unsigned char>(sector[0]);
        if (type == 255)
            return std::nullopt;
        if (type != 1)
            continue;
        // The identifier has a fixed width of 32 bytes, so its padding is cut off. A label of
        // padding alone comes back as an empty string, which is still an answer, unlike nullopt.
        QByteArray label = sector.mid(40, 32);
        while (!label.isEmpty() && (label.endsWith(' ') || label.endsWith('\0')))
            label.chop(1);
        return textcodec::decodeLine(label);
    }
    return std::nullopt;
}

QString decodeByLabelName(const QString &name)
{
    const QByteArray bytes = QFile::encodeName(name);
    QByteArray decoded;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Needs a backslash, "x" and two hexadecimal digits: "\x20" becomes byte 32, a blank. An
        // incomplete escape is copied as it stands.
        const bool escape = bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x'
            && std::isxdigit(static_cast<unsigned char>(bytes[i + 2]))
            && std::isxdigit(static_cast<unsigned char>(bytes[i + 3]));
        if (escape) {
            decoded += char(bytes.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            decoded += bytes[i];
        }
    }
    return textcodec::decodeLine(decoded);
}

QList<DiscMount> findDiscs(const QStringList &opticalDevices, const QList<MountEntry> &mounts,
                           const QList<MountEntry> &fuseisoTable)
{
    QList<DiscMount> discs;
    // Devices that already have an entry. It skips second mounts in the first loop and, in the
    // second, keeps a drive with a mounted disc from being listed again as empty.
    QSet<QString> listed;
    for (const MountEntry &mount : mounts) {
        if (mount.root != u"/")
            continue; // a bind mount of part of a disc
        QString device;
        // The source must be spelled as in `opticalDevices` to match, which is why drives()
        // resolves device links first.
        if (opticalDevices.contains(mount.source) || isDiscFileSystem(mount.fsType))
            device = mount.source;
        else if (mount.fsType == u"fuse.fuseiso")
            device = fuseisoImage(mount, fuseisoTable);
        else
            continue;
        // The same device mounted twice is one disc; a name that is no path
        // tells nothing about which device it is.
        if (device.startsWith(u'/')) {
            if (listed.contains(device))
                continue;
            listed.insert(device);
        }
        discs.append({device, mount.mountPoint});
    }
    for (const QString &device : opticalDevices) {
        if (!listed.contains(device))
            discs.append({device, QString()});
    }
    // Sorting by device makes the letters independent of the order of mounting. The mount point
    // decides only between entries with the same device name, such as two fuseiso mounts without a
    // recorded image.
    std::stable_sort(discs.begin(), discs.end(), [](const DiscMount &a, const DiscMount &b) {
        if (a.device != b.device)
            return deviceNameLess(a.device, b.device);
        return a.mountPoint < b.mountPoint;
    });
    return discs;
}

QList<Drive> makeDriveTable(const QString &homePath, const QList<Drive> &discs)
{
    QList<Drive> table{{QChar(u'C'), homePath, QString(), false}};
    char16_t letter = u'D';
    for (const Drive &disc : discs) {
        // D to Y gives 22 letters; discs beyond that are left out, so Z stays free for the root.
        if (letter > u'Y')
            break;
        table.append({QChar(letter++), disc.hostRoot, disc.label, true});
    }
    table.append({QChar(u'Z'), QStringLiteral("/"), QString(), false});
    return table;
}

} // namespace drivetable

namespace {

// Gives empty bytes for a file that cannot be opened, just as for an empty one; drives() relies on
// this to fall back to the other mount table.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList opticalDevices()
{
    QStringList devices;
    // Zeroed, so that globfree() has a valid structure even when glob() finds nothing.
    glob_t found{};
    if (::glob("/dev/sr[0-9]*", 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i)
            devices.append(QFile::decodeName(found.gl_pathv[i]));
    }
    ::globfree(&found);
    return devices;
}

// "/dev/cdrom" and "/dev/disk/by-id/..." name the same drive as "/dev/sr0".
void resolveDeviceLinks(QList<MountEntry> &mounts)
{
    for (MountEntry &mount : mounts) {
        if (!mount.source.startsWith(u"/dev/"))
            continue;
        // Empty when the path does not exist; the name from the mount table is then kept.
        const QString target = QFileInfo(mount.source).canonicalFilePath();
        if (!target.isEmpty())
            mount.source = target;
    }
}

std::optional<QString> readIsoLabel(const QString &deviceOrImage)
{
    // O_NONBLOCK keeps the open from waiting, as it would on a FIFO without a writer.
    const int fd = ::open(QFile::encodeName(deviceOrImage).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray descriptors(kDescriptorsRead * kSectorSize, '\0');
    const ssize_t got = ::pread(fd, descriptors.data(), std::size_t(descriptors.size()), kFirstDescriptorOffset);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    // Cuts off the zero filler behind a short read, so that only bytes from the disc are parsed.
    descriptors.truncate(got);
    return drivetable::parseVolumeLabel(descriptors);
}

// A disc image mounted through a loop device: the image file, which the
// user can read even when the device is the system's alone.
QString loopBackingFile(const QString &device)
{
    if (!device.startsWith(u"/dev/loop"))
        return {};
    const QString name = device.mid(QStringLiteral("/dev/").size());
    // For "/dev/loop0" this reads "/sys/block/loop0/loop/backing_file"; trimmed() removes the new
    // line at its end.
    return QString::fromUtf8(readSmallFile(QStringLiteral("/sys/block/%1/loop/backing_file").arg(name))).trimmed();
}

QString labelFromByLabelLinks(const QString &device)
{
    const QDir byLabel(QStringLiteral("/dev/disk/by-label"));
    // QDir::System is needed because the links lead to device files, which the listing would
    // otherwise leave out.
    const QFileInfoList links = byLabel.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &link : links) {
        if (link.canonicalFilePath() == device)
            return drivetable::decodeByLabelName(link.fileName());
    }
    return {};
}

// Tries the device itself, then the image behind a loop device, then the by-label links, which
// need no read access to the device. An empty label found in a volume descriptor ends the search,
// since only nullopt moves on to the next source.
QString readVolumeLabel(const QString &device)
{
    if (!device.startsWith(u'/'))
        return {};
    if (const std::optional<QString> label = readIsoLabel(device))
        return *label;
    const QString image = loopBackingFile(device);
    if (!image.isEmpty()) {
        if (const std::optional<QString> label = readIsoLabel(image))
            return *label;
    }
    return labelFromByLabelLinks(device);
}

} // namespace

QList<Drive> SystemDriveTable::drives() const
{
    // The table is built again only when what it is built from has changed.
    QByteArray mountTable = readSmallFile(QStringLiteral("/proc/self/mountinfo"));
    const bool isMountInfo = !mountTable.isEmpty();
    if (!isMountInfo)
        mountTable = readSmallFile(QStringLiteral("/proc/mounts"));
    const QStringList optical = opticalDevices();
    const QString home = QDir::homePath();
    const QByteArray fuseisoTable = readSmallFile(home + QStringLiteral("/.mtab.fuseiso"));
    QByteArray state = mountTable;
    // The zero bytes keep the parts apart, so that text moving from one part to its neighbour
    // still changes the state.
    for (const QByteArray &part : {optical.join(u'\n').toUtf8(), home.toUtf8(), fuseisoTable})
        state += '\0' + part;

    // Held through the rebuilding as well, so callers that arrive meanwhile wait and then reuse
    // the new table if their state matches. A table once built is never empty, as C and Z are
    // always in it.
    std::lock_guard<std::mutex> lock(mutex_);
    if (state == systemState_ && !table_.isEmpty())
        return table_;

    QList<MountEntry> mounts =
        isMountInfo ? drivetable::parseMountInfo(mountTable) : drivetable::parseMountTable(mountTable);
    resolveDeviceLinks(mounts);
    QList<Drive> discs;
    for (const DiscMount &disc : drivetable::findDiscs(optical, mounts, drivetable::parseMountTable(fuseisoTable))) {
        Drive drive;
        drive.hostRoot = disc.mountPoint;
        // A drive without a mounted disc keeps an empty root and label, and its device is not
        // opened.
        if (!disc.mountPoint.isEmpty())
            drive.label = readVolumeLabel(disc.device);
        discs.append(drive);
    }
    table_ = drivetable::makeDriveTable(home, discs);
    systemState_ = state;
    return table_;
}
