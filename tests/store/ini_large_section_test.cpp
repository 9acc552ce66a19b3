#include "store/IniFile.h"
#include "tests/support/TempArchive.h"

#include <gtest/gtest.h>

namespace {

// Sections of thousands of keys (the titles of thousands of collections)
// are looked up by an index; it must answer as the plain search does while
// keys are replaced, added and deleted.
TEST(IniLargeSection, LookupsFollowEveryEdit)
{
    TempArchive arch;
    QByteArray text = "[TITOLI-CD]\r\n";
    for (int n = 1; n <= 200; ++n)
        text += "cd" + QByteArray::number(n) + "=T" + QByteArray::number(n) + "\r\n";
    text += "CD7=doppia\r\nnota senza uguale\r\n";
    arch.writeConfig(text);
    SnapshotIni ini = arch.readConfig();
    const QString section = QStringLiteral("titoli-cd");
    EXPECT_EQ(ini.readString(section, QStringLiteral("CD7"), QString()), QStringLiteral("T7")); // the first one counts
    EXPECT_FALSE(ini.keyExists(section, QStringLiteral("cd201")));

    ini.writeString(section, QStringLiteral("cd201"), QStringLiteral("nuovo"));
    ini.writeString(section, QStringLiteral("Cd5"), QStringLiteral("cinque"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("cd201"), QString()), QStringLiteral("nuovo"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("cd5"), QString()), QStringLiteral("cinque"));

    ini.deleteKey(section, QStringLiteral("cd7"));
    ini.deleteKey(section, QStringLiteral("cd3"));
    EXPECT_FALSE(ini.keyExists(section, QStringLiteral("cd7"))); // both lines of the key went
    EXPECT_FALSE(ini.keyExists(section, QStringLiteral("cd3")));
    EXPECT_EQ(ini.readString(section, QStringLiteral("cd150"), QString()), QStringLiteral("T150"));
    ini.writeString(section, QStringLiteral("cd3"), QStringLiteral("tre"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("CD3"), QString()), QStringLiteral("tre"));
    EXPECT_EQ(ini.countNumbered(section, QStringLiteral("cd")), 6);

    arch.commitConfig(ini);
    const QByteArray written = arch.config();
    EXPECT_TRUE(written.contains("cd4=T4\r\nCd5=cinque\r\ncd6=T6\r\ncd8=T8\r\n"));
    EXPECT_TRUE(written.endsWith("cd200=T200\r\nnota senza uguale\r\ncd201=nuovo\r\ncd3=tre\r\n\r\n"));
}

} // namespace
