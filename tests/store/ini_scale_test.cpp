#include "store/ArchiveConfig.h"
#include "store/DirectIni.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// config.ini far beyond a usual archive: tens of thousands of sections, and
// sections of thousands of keys. Sections and keys are looked up by name, so
// every rule of the small files must hold at this size too: names match
// without regard to ASCII case, a section that appears twice is one section,
// the first occurrence of a key counts, a commit keeps the order of first
// appearance, a direct write changes one line.
constexpr int kSections = 40000;

QByteArray sectionName(int i)
{
    return "SEZIONE-" + QByteArray::number(i);
}

QByteArray sectionBlock(int i)
{
    return "[" + sectionName(i) + "]\r\nchiave=valore " + QByteArray::number(i) + "\r\n\r\n";
}

// Sections 0 to 39999, then section 7 again, in lower case, with a key of
// its own and a second "chiave".
QByteArray manySections()
{
    QByteArray bytes = "\\\\warning\r\n";
    for (int i = 0; i < kSections; ++i)
        bytes += sectionBlock(i);
    bytes += "[sezione-7]\r\nCHIAVE=second\r\naltra=x\r\n";
    return bytes;
}

QString section(int i)
{
    return QString::fromLatin1(sectionName(i));
}

class IniScaleTest : public ::testing::Test {
protected:
    QString configPath() const { return archive_.paths().configFile(); }
    TempArchive archive_;
};

TEST_F(IniScaleTest, EverySectionOfManyIsFoundByTheRules)
{
    archive_.writeConfig(manySections());
    const SnapshotIni ini = archive_.readConfig();
    for (int i = 0; i < kSections; ++i)
        ASSERT_EQ(ini.readString(section(i), QStringLiteral("chiave"), {}), QStringLiteral("valore %1").arg(i)) << i;
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("sezione-39999")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("SEZIONE-40000")));
    EXPECT_EQ(ini.readString(QStringLiteral("Sezione-7"), QStringLiteral("CHIAVE"), {}), QStringLiteral("valore 7"));
    EXPECT_THAT(ini.entries(section(7)), ElementsAre("chiave=valore 7", "altra=x"));

    // A direct read sees the same.
    const DirectIni direct(archive_.archive());
    EXPECT_EQ(direct.readString(QStringLiteral("sezione-20000"), QStringLiteral("Chiave"), {}),
              QStringLiteral("valore 20000"));
    EXPECT_THAT(direct.keys(section(7)), ElementsAre("chiave", "altra"));
}

TEST_F(IniScaleTest, ACommitOfManySectionsKeepsTheirOrder)
{
    archive_.writeConfig(manySections());
    SnapshotIni ini = archive_.readConfig();
    ini.eraseSection(section(100));
    // Found after the erase moved the sections behind it.
    EXPECT_EQ(ini.readString(section(101), QStringLiteral("chiave"), {}), QStringLiteral("valore 101"));
    EXPECT_EQ(ini.readString(section(39999), QStringLiteral("chiave"), {}), QStringLiteral("valore 39999"));
    ini.writeString(QStringLiteral("sezione-30000"), QStringLiteral("CHIAVE"), QStringLiteral("nuovo"));
    ini.writeString(QStringLiteral("NUOVA"), QStringLiteral("k"), QStringLiteral("v"));
    ini.writeString(section(100), QStringLiteral("k"), QStringLiteral("again")); // erased, then written: at the end

    QByteArray expected;
    for (int i = 0; i < kSections; ++i) {
        if (i == 7)
            expected += "[SEZIONE-7]\r\nchiave=valore 7\r\nCHIAVE=second\r\naltra=x\r\n\r\n";
        else if (i == 30000)
            expected += "[SEZIONE-30000]\r\nCHIAVE=nuovo\r\n\r\n";
        else if (i != 100)
            expected += sectionBlock(i);
    }
    expected += "[NUOVA]\r\nk=v\r\n\r\n[SEZIONE-100]\r\nk=again\r\n\r\n";
    archive_.commitConfig(ini);
    EXPECT_EQ(archive_.config(), expected);
}

TEST_F(IniScaleTest, ADirectWriteAmongManySectionsChangesOneLine)
{
    const QByteArray before = manySections();
    archive_.writeConfig(before);
    DirectIni ini(archive_.archive());
    ini.writeString(QStringLiteral("sezione-25000"), QStringLiteral("CHIAVE"), QStringLiteral("nuovo"));
    QByteArray expected = before;
    expected.replace("chiave=valore 25000\r\n", "chiave=nuovo\r\n");
    EXPECT_EQ(archive_.config(), expected);

    // A new key of a section that appears twice goes after its last entry.
    ini.writeString(section(7), QStringLiteral("terza"), QStringLiteral("y"));
    expected.replace("altra=x\r\n", "altra=x\r\nterza=y\r\n");
    EXPECT_EQ(archive_.config(), expected);
}

// A section of thousands of titles, read key by key as the load reads them.
TEST_F(IniScaleTest, ThousandsOfTitlesReadWrittenAndDeleted)
{
    constexpr int kTitles = 5000;
    QByteArray bytes = "[TITOLI-CD]\r\n";
    for (int i = 1; i <= kTitles; ++i)
        bytes += "cd" + QByteArray::number(i) + "=Disco " + QByteArray::number(i) + "\r\n";
    bytes += "CD17=later\r\n"; // a second cd17: the first counts
    archive_.writeConfig(bytes);

    SnapshotIni ini = archive_.readConfig();
    QStringList expected;
    for (int i = 1; i <= kTitles; ++i)
        expected.append(QStringLiteral("Disco %1").arg(i));
    EXPECT_EQ(config::readTitles(ini, CollectionKind::Cd), expected);
    EXPECT_EQ(ini.keys(QStringLiteral("TITOLI-CD")).size(), kTitles);

    // Written after the keys were looked up: found at once.
    ini.writeString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd5001"), QStringLiteral("Nuovo"));
    ini.writeString(QStringLiteral("TITOLI-CD"), QStringLiteral("Cd17"), QStringLiteral("Cambiato"));
    EXPECT_EQ(ini.readString(QStringLiteral("TITOLI-CD"), QStringLiteral("CD5001"), {}), QStringLiteral("Nuovo"));
    EXPECT_EQ(ini.readString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd17"), {}), QStringLiteral("Cambiato"));
    EXPECT_EQ(ini.countNumbered(QStringLiteral("TITOLI-CD"), QStringLiteral("cd")), kTitles + 1);

    // Deleting a key takes every line of it; the keys after it are still found.
    ini.deleteKey(QStringLiteral("TITOLI-CD"), QStringLiteral("cd17"));
    EXPECT_FALSE(ini.keyExists(QStringLiteral("TITOLI-CD"), QStringLiteral("cd17")));
    EXPECT_EQ(ini.readString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd18"), {}), QStringLiteral("Disco 18"));
    EXPECT_EQ(ini.readString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd5001"), {}), QStringLiteral("Nuovo"));
    EXPECT_EQ(ini.countNumbered(QStringLiteral("TITOLI-CD"), QStringLiteral("cd")), 16);
    ini.writeString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd17"), QStringLiteral("Di nuovo"));
    EXPECT_EQ(ini.readString(QStringLiteral("TITOLI-CD"), QStringLiteral("CD17"), {}), QStringLiteral("Di nuovo"));
    EXPECT_EQ(ini.keys(QStringLiteral("TITOLI-CD")).last(), QStringLiteral("cd17"));
}

} // namespace
