#include "platform/PathMapping.h"
#include "platform/ShellTarget.h"
#include "platform/fake/FakeDriveTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

namespace {

// A song whose name on disk is Windows-1252 is opened by its own bytes.
TEST(ShellTarget, ANameThatIsNotUtf8IsOpenedByItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray name = QFile::encodeName(dir.path()) + "/perch\xE8.mp3";
    const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    FakeDriveTable drives({FakeDriveTable::folderDrive('C', dir.path())});
    const PathMapping mapping(drives);
    const QUrl url = shellTargetUrl(mapping, QStringLiteral("C:\\perchè.mp3"));
    EXPECT_TRUE(url.toEncoded().endsWith("/perch%E8.mp3")) << url.toEncoded().toStdString();
    EXPECT_EQ(QByteArray::fromPercentEncoding(url.toEncoded().mid(7)), name);
}

} // namespace
