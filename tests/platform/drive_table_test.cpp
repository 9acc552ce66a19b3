/*
 * Checks the steps behind a drive table on literal text and bytes, then the table of the machine
 * itself. Two parsers turn mount listings into MountEntry lists; findDiscs joins such lists with
 * the optical devices into one ordered list of discs; makeDriveTable gives drive letters to what
 * it is handed. Volume labels are read apart from that, from disc sectors or from escaped names.
 * Only the last test depends on the machine, so it checks no more than the two ends of the table
 * and that what lies between is a CD-ROM.
 */
#include "platform/SystemDriveTable.h"
#include "tests/platform/TempTree.h"

#include <gtest/gtest.h>

namespace {

using namespace drivetable;

TEST(MountTables, ReadsMountInfoLinesWithEscapedPaths)
{
    // The optional fields before the lone dash vary in number, none in the first line and two
    // (shared:52 master:1) in the second, so type and source have to be counted from the dash.
    // Escapes are octal: \040 is a space, \011 a tab. Of the six lines the last two give no entry,
    // which leaves four.
    const QByteArray text =
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "36 35 11:0 / /media/u/my\\040disc ro,nosuid shared:52 master:1 - iso9660 /dev/sr0 ro,uid=1000\n"
        "45 27 0:40 / /tmp/iso\\011tab rw,nosuid,nodev - fuse.fuseiso fuseiso rw,user_id=0\n"
        "50 27 7:0 /Musica /mnt/part ro - udf /dev/loop0 ro\n"
        "not a mount line\n"
        "\n";
    const QList<MountEntry> mounts = parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 4);
    EXPECT_EQ(mounts[0].source, "/dev/vda");
    EXPECT_EQ(mounts[1].source, "/dev/sr0");
    EXPECT_EQ(mounts[1].mountPoint, "/media/u/my disc");
    EXPECT_EQ(mounts[1].fsType, "iso9660");
    EXPECT_EQ(mounts[1].root, "/");
    EXPECT_EQ(mounts[2].mountPoint, "/tmp/iso\ttab");
    EXPECT_EQ(mounts[2].fsType, "fuse.fuseiso");
    EXPECT_EQ(mounts[2].source, "fuseiso");
    // The root is not / when only a folder of the file system is mounted, here /Musica of a loop
    // device.
    EXPECT_EQ(mounts[3].root, "/Musica");
}

TEST(MountTables, ReadsMountsAndFuseisoTableLines)
{
    // What fuseiso writes in ~/.mtab.fuseiso; /proc/mounts has the same form.
    const QList<MountEntry> mounts = parseMountTable("/home/u/my\\040disc.iso /home/u/mnt fuseiso defaults 0 0\n"
                                                     "/dev/sr0 /media/cd iso9660 ro 0 0\n"
                                                     "back\\134slash /x udf ro 0 0\n");
    // In this form the source comes first, then mount point and type. Escapes count in the source
    // as well: octal 134 is 92, the backslash.
    ASSERT_EQ(mounts.size(), 3);
    EXPECT_EQ(mounts[0].source, "/home/u/my disc.iso");
    EXPECT_EQ(mounts[0].mountPoint, "/home/u/mnt");
    EXPECT_EQ(mounts[1].fsType, "iso9660");
    EXPECT_EQ(mounts[2].source, "back\\slash");
}

// Makes one 2048-byte sector with the type in byte 0, the CD001 mark in bytes 1 to 5 and the
// version in byte 6. Joining two results with + gives consecutive sectors.
QByteArray descriptor(unsigned char type, const QByteArray &volumeId = {})
{
    QByteArray sector(2048, '\0');
    sector[0] = char(type);
    sector.replace(1, 5, "CD001");
    sector[6] = 1;
    // The label takes bytes 40 to 71. Padding with spaces and cutting at 32 keeps the sector at
    // 2048 bytes, so a descriptor appended after it still starts on a sector boundary.
    if (type == 1)
        sector.replace(40, 32, volumeId.leftJustified(32, ' ', true));
    return sector;
}

TEST(VolumeLabel, ReadsThePrimaryVolumeDescriptor)
{
    // Padding is dropped, spaces or NULs, but the two spaces inside MY DISC  2 stay. The CANZONI
    // label fills all 32 bytes and has no padding to end it. An empty label is a value, while
    // nullopt means that no primary descriptor was found: type 0 is passed over on the way to it,
    // type 255 ends the search.
    const struct {
        QByteArray descriptors;
        std::optional<QString> label;
    } cases[] = {
        {descriptor(1, "MUSICA") + descriptor(255), QStringLiteral("MUSICA")},
        {descriptor(1, "MY DISC  2"), QStringLiteral("MY DISC  2")},
        {descriptor(1, QByteArray("NUL PAD") + QByteArray(25, '\0')), QStringLiteral("NUL PAD")},
        {descriptor(1, "CANZONI D'ESTATE DEL 2003 VOL 12"), QStringLiteral("CANZONI D'ESTATE DEL 2003 VOL 12")},
        {descriptor(1, "PERCH\xc8"), QStringLiteral("PERCHÈ")}, // Windows-1252
        {descriptor(1, ""), QStringLiteral("")},
        {descriptor(0) + descriptor(1, "AFTER BOOT"), QStringLiteral("AFTER BOOT")},
        {descriptor(255) + descriptor(1, "TOO LATE"), std::nullopt},
        {QByteArray(4096, '\0'), std::nullopt},           // not ISO 9660
        {descriptor(1, "SHORT").left(100), std::nullopt}, // cut short
        {QByteArray(), std::nullopt},
    };
    // On failure the label field of the first sector is shown; for the empty input mid gives an
    // empty array.
    for (const auto &c : cases)
        EXPECT_EQ(parseVolumeLabel(c.descriptors), c.label) << c.descriptors.mid(40, 32).constData();
}

TEST(VolumeLabel, DecodesByLabelNames)
{
    EXPECT_EQ(decodeByLabelName(QStringLiteral("MY\\x20DISC")), "MY DISC");
    // Two hex digits must follow \x: \x2f becomes a slash, while \xzz stays as it is.
    EXPECT_EQ(decodeByLabelName(QStringLiteral("A\\x2fB\\xzz")), "A/B\\xzz");
    // The escapes stand for bytes, not characters: c3 and 88 have to be put together before they
    // are decoded as UTF-8, or È would come out as two wrong letters.
    EXPECT_EQ(decodeByLabelName(QStringLiteral("PERCH\\xc3\\x88")), "PERCHÈ");
}

TEST(Discs, OrderedByDeviceNameEachOnce)
{
    // Given in plain text order, with sr10 before sr2; the result must have sr2 before sr10, so
    // the digits count as a number.
    const QStringList optical{QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr1"), QStringLiteral("/dev/sr10"),
                              QStringLiteral("/dev/sr2")};
    // The fields are source, mount point, type and root; entries with three values leave the root
    // at its default. The ext4 and vfat mounts must not turn up among the discs, and the mount of
    // /sub must not add a second /dev/loop3.
    const QList<MountEntry> mounts{
        {QStringLiteral("/dev/vda"), QStringLiteral("/"), QStringLiteral("ext4")},
        {QStringLiteral("fuseiso"), QStringLiteral("/home/u/mnt"), QStringLiteral("fuse.fuseiso")},
        {QStringLiteral("/dev/sr1"), QStringLiteral("/media/b"), QStringLiteral("iso9660")},
        {QStringLiteral("/dev/sr1"), QStringLiteral("/media/again"), QStringLiteral("iso9660")},
        {QStringLiteral("/dev/sr2"), QStringLiteral("/media/mac"), QStringLiteral("hfsplus")},
        {QStringLiteral("/dev/loop3"), QStringLiteral("/mnt/image"), QStringLiteral("udf")},
        {QStringLiteral("/dev/loop3"), QStringLiteral("/mnt/part"), QStringLiteral("udf"), QStringLiteral("/sub")},
        {QStringLiteral("/dev/sdb1"), QStringLiteral("/media/usb"), QStringLiteral("vfat")},
    };
    // Both lines name the same mount point, as when an older image was mounted there before; the
    // later line has to win.
    const QList<MountEntry> fuseisoTable{
        {QStringLiteral("/home/u/old.iso"), QStringLiteral("/home/u/mnt"), QStringLiteral("fuseiso")},
        {QStringLiteral("/home/u/disc.iso"), QStringLiteral("/home/u/mnt"), QStringLiteral("fuseiso")},
    };
    const QList<DiscMount> discs = findDiscs(optical, mounts, fuseisoTable);
    const QList<std::pair<QString, QString>> expected{
        {"/dev/loop3", "/mnt/image"},
        {"/dev/sr0", ""},           // no disc: listed all the same
        {"/dev/sr1", "/media/b"},   // mounted: once, at its first mount point
        {"/dev/sr2", "/media/mac"}, // an optical drive whatever its file system
        {"/dev/sr10", ""},
        {"/home/u/disc.iso", "/home/u/mnt"}, // the image fuseiso last recorded there
    };
    // Stops the test on a wrong count, since the loop below indexes both lists with the same i.
    ASSERT_EQ(discs.size(), expected.size());
    for (qsizetype i = 0; i < discs.size(); ++i) {
        EXPECT_EQ(discs[i].device, expected[i].first) << i;
        EXPECT_EQ(discs[i].mountPoint, expected[i].second) << i;
    }
}

TEST(Discs, AFuseisoMountWithoutItsImageIsStillADisc)
{
    // Both mounts have the same source, so merging by source name, as befits the two mounts of
    // /dev/sr1, would lose one of them here.
    const QList<DiscMount> discs =
        findDiscs({},
                  {{QStringLiteral("fuseiso"), QStringLiteral("/a"), QStringLiteral("fuse.fuseiso")},
                   {QStringLiteral("fuseiso"), QStringLiteral("/b"), QStringLiteral("fuse.fuseiso")}},
                  {});
    ASSERT_EQ(discs.size(), 2);
    EXPECT_EQ(discs[0].mountPoint, "/a");
    EXPECT_EQ(discs[1].mountPoint, "/b");
}

TEST(DriveLetters, HomeThenDiscsFromDThenRoot)
{
    // The discs go in without a letter and with cdRom false; makeDriveTable sets both. The order
    // of the list decides the letters.
    const QList<Drive> table = makeDriveTable(QStringLiteral("/home/u"),
                                              {{QChar(), QStringLiteral("/media/cd"), QStringLiteral("MUSICA"), false},
                                               {QChar(), QString(), QString(), false}});
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[0].letter, u'C');
    EXPECT_EQ(table[0].hostRoot, "/home/u");
    EXPECT_FALSE(table[0].cdRom);
    EXPECT_EQ(table[1].letter, u'D');
    EXPECT_EQ(table[1].hostRoot, "/media/cd");
    EXPECT_EQ(table[1].label, "MUSICA");
    EXPECT_TRUE(table[1].cdRom);
    EXPECT_EQ(table[2].letter, u'E');
    // A drive without a disc keeps its letter and has an empty host root, so a disc put in or
    // taken out does not shift the letters after it.
    EXPECT_TRUE(table[2].hostRoot.isEmpty());
    EXPECT_TRUE(table[2].cdRom);
    EXPECT_EQ(table[3].letter, u'Z');
    EXPECT_EQ(table[3].hostRoot, "/");
    EXPECT_FALSE(table[3].cdRom);
}

TEST(DriveLetters, NeverPastY)
{
    // D to Y are 22 letters, so 8 of the 30 discs get none: 1 + 22 + 1 = 24 drives, with Y at
    // index 22 and Z last.
    const QList<Drive> table = makeDriveTable(QStringLiteral("/home/u"), QList<Drive>(30, Drive{}));
    ASSERT_EQ(table.size(), 24); // C:, D: to Y:, Z:
    EXPECT_EQ(table[22].letter, u'Y');
    EXPECT_TRUE(table[22].cdRom);
    EXPECT_EQ(table[23].letter, u'Z');
}

TEST(SystemDriveTable, HomeIsCAndTheRootIsZ)
{
    const QList<Drive> table = SystemDriveTable().drives();
    ASSERT_GE(table.size(), 2);
    EXPECT_EQ(table.first().letter, u'C');
    EXPECT_EQ(table.first().hostRoot, QDir::homePath());
    EXPECT_EQ(table.last().letter, u'Z');
    EXPECT_EQ(table.last().hostRoot, "/");
    // Starts after C: and stops before Z:; with no optical drive the table has two entries and the
    // loop does not run.
    for (qsizetype i = 1; i + 1 < table.size(); ++i)
        EXPECT_TRUE(table[i].cdRom);
}

} // namespace
