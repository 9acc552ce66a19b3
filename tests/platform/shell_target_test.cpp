#include "platform/PathMapping.h"
#include "platform/ShellTarget.h"
#include "platform/fake/FakeDriveTable.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(ShellTarget, TurnsEachKindOfTargetIntoAnAddress)
{
    FakeDriveTable drives({FakeDriveTable::folderDrive('C', QStringLiteral("/home/u")),
                           FakeDriveTable::cdDrive('D', QString(), QString())});
    const PathMapping mapping(drives);
    const QString here = QDir::currentPath();
    const struct {
        const char *target;
        QUrl url;
    } cases[] = {
        {"http://www.example.org/verlindo/", QUrl(QStringLiteral("http://www.example.org/verlindo/"))},
        {"HTTPS://example.org/v.zip", QUrl(QStringLiteral("https://example.org/v.zip"))},
        {"C:\\Musica\\Brano.mp3", QUrl::fromLocalFile(QStringLiteral("/home/u/Musica/Brano.mp3"))},
        {"c:/Copie", QUrl::fromLocalFile(QStringLiteral("/home/u/Copie"))},
        {"D:\\Brano.mp3", QUrl()}, // no disc in the drive
        {"aiuto.htm", QUrl::fromLocalFile(here + QStringLiteral("/aiuto.htm"))},
        {"guida\\aiuto.htm", QUrl::fromLocalFile(here + QStringLiteral("/guida/aiuto.htm"))},
        {"notepad /opt/verlindo/data/plfile_3.dat", QUrl::fromLocalFile(QStringLiteral("/opt/verlindo/data/plfile_3.dat"))},
        {"notepad C:\\Musica\\lista.txt", QUrl::fromLocalFile(QStringLiteral("/home/u/Musica/lista.txt"))},
        {"", QUrl()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shellTargetUrl(mapping, QString::fromUtf8(c.target)), c.url) << c.target;
}

} // namespace
