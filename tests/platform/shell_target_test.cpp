/*
 * Checks how a target given as text is opened: as a URL for the desktop, or as a command that
 * hands a web address to an opener program. Paths with a drive letter go through a mapping built
 * on a fake drive table, so the results don't depend on the machine's own disks. What can't be
 * opened comes back as an empty URL or as no command, and the tables of cases hold such targets
 * beside good ones.
 */
#include "platform/PathMapping.h"
#include "platform/ShellTarget.h"
#include "platform/fake/FakeDriveTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(ShellTarget, TurnsEachKindOfTargetIntoAnAddress)
{
    FakeDriveTable drives({FakeDriveTable::folderDrive('C', QStringLiteral("/home/u")),
                           FakeDriveTable::cdDrive('D', QString(), QString())});
    const PathMapping mapping(drives);
    // A relative name is looked for from the working directory, so the expected URLs are built
    // from it and hold wherever the test is started.
    const QString here = QDir::currentPath();
    // Drive letters match in either case and with either slash: c:/Copie becomes /home/u/Copie.
    // After "notepad " the rest is the target, be it a Unix path or a drive path.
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
        {"notepad /opt/verlindo/data/plfile_3.dat",
         QUrl::fromLocalFile(QStringLiteral("/opt/verlindo/data/plfile_3.dat"))},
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
    // The byte E8 followed by a dot is not valid UTF-8, so the path is kept as bytes and the file
    // made with open().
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

namespace {

// An http or https address with a host goes to the desktop's opener as its
// one argument, character for character; nothing else does.
TEST(ShellTarget, AWebAddressGoesToTheOpenerExactlyAsWritten)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const struct {
        const char *target;
        bool web;
    } cases[] = {
        {"https://example.org/a|b", true},
        {"http://example.org/a b/{c}^`\"<>\\?q=|#|", true},
        {"HTTPS://Example.org:8443/%7C", true},
        {"http://example.org/perch\xC3\xA8", true},
        {"http:///etc/passwd", false},
        {"mailto:chi@example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"C:\\Musica\\a|b.mp3", false},
        {"notepad https://example.org", false},
        {"aiuto.htm", false},
        {"", false},
    };
    for (const auto &c : cases) {
        const QString target = QString::fromUtf8(c.target);
        const std::optional<ProgramCommand> command = webAddressCommand(target, opener);
        ASSERT_EQ(command.has_value(), c.web) << c.target;
        if (command) {
            EXPECT_EQ(command->program, opener) << c.target;
            EXPECT_EQ(command->arguments, QStringList{target}) << c.target;
        }
    }
    // This address gave a command above; only the opener, a file never created, differs.
    EXPECT_FALSE(webAddressCommand(QStringLiteral("https://example.org/a|b"), bin.filePath(QStringLiteral("nessuno"))));
}

} // namespace
