/*
 * Runs FileFinder and findFilesByPatterns over a real temporary tree that stands in for drive C:
 * and checks which paths come back and in what order. The fixture writes the tree and fills the
 * drive table; PathMapping uses that table to turn archive paths such as C:\Musica into host
 * folders, and results come back as archive paths. find() makes one run with a new finder, while
 * the tests about leftovers reuse one finder across runs. Some tests add folders of their own
 * beside Musica, which leaves the lists expected from Musica unchanged.
 */
#include "platform/FindFile.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "tests/platform/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// C:\Musica on a temporary tree with hidden files and folders, a folder
// named like a song, names that differ in case and links of both kinds.
class FindFileTest : public ::testing::Test {
protected:
    FindFileTest()
    {
        for (const char *file :
             {"b.mp3", "A.MP3", "c.wma", ".hidden.mp3", "_x.mp3", "notes.txt", "Zeta/z.mp3", "alpha/a2.mp3",
              "alpha/sub/deep.mp3", ".cache/h.mp3", "folder.mp3/inner.ogg", "empty/.keep"})
            tree.writeFile(QStringLiteral("Musica/") + QString::fromUtf8(file));
        // Were this folder link followed, a2.mp3 would turn up a second time as
        // C:\Musica\link\a2.mp3.
        QFile::link(tree.path(QStringLiteral("Musica/alpha")), tree.path(QStringLiteral("Musica/link")));
        QFile::link(tree.path(QStringLiteral("Musica/b.mp3")), tree.path(QStringLiteral("Musica/song-link.mp3")));
        // The link's target does not exist. Its name matches *.mp3, yet no expected list holds it:
        // a dangling link does not count as a file.
        QFile::link(tree.path(QStringLiteral("Musica/nowhere")), tree.path(QStringLiteral("Musica/broken.mp3")));
        drives.setDrives({FakeDriveTable::folderDrive('C', tree.root())});
    }

    QStringList find(const QString &directory, const QString &filter, bool recurse)
    {
        FileFinder finder(mapping);
        finder.directory = directory;
        finder.filter = filter;
        finder.recurse = recurse;
        finder.execute();
        return finder.files;
    }

    // Members are built in the order of declaration, so drives must stand before mapping, which
    // takes it. The constructor fills the table only after mapping exists, so mapping has to see
    // drives set later.
    TempTree tree;
    FakeDriveTable drives;
    PathMapping mapping{drives};
};

// Level by level; in each folder by name without regard to case, compared as
// upper case so that "_x" follows the letters; hidden entries included;
// folder links not followed, file links found.
TEST_F(FindFileTest, WalksBreadthFirstInCaseInsensitiveNameOrder)
{
    // In upper case "_" (0x5F) comes after "Z" (0x5A); in lower case it would come before "a"
    // (0x61) and _x.mp3 would move up. Zeta\z.mp3 precedes alpha\sub\deep.mp3 because the second
    // level is finished before the third starts.
    EXPECT_THAT(find(QStringLiteral("C:\\Musica"), QStringLiteral("*.mp3"), true),
                ElementsAre("C:\\Musica\\.hidden.mp3", "C:\\Musica\\A.MP3", "C:\\Musica\\b.mp3",
                            "C:\\Musica\\song-link.mp3", "C:\\Musica\\_x.mp3", "C:\\Musica\\.cache\\h.mp3",
                            "C:\\Musica\\alpha\\a2.mp3", "C:\\Musica\\Zeta\\z.mp3",
                            "C:\\Musica\\alpha\\sub\\deep.mp3"));
}

TEST_F(FindFileTest, WithoutRecursionListsTheFolderOnly)
{
    EXPECT_THAT(find(QStringLiteral("C:\\Musica\\"), QStringLiteral("*.mp3"), false),
                ElementsAre("C:\\Musica\\.hidden.mp3", "C:\\Musica\\A.MP3", "C:\\Musica\\b.mp3",
                            "C:\\Musica\\song-link.mp3", "C:\\Musica\\_x.mp3"));
}

TEST_F(FindFileTest, ListsFilesNeverFolders)
{
    const QStringList all = find(QStringLiteral("C:\\Musica"), QStringLiteral("*.*"), true);
    EXPECT_THAT(all, ::testing::Contains("C:\\Musica\\folder.mp3\\inner.ogg"));
    EXPECT_THAT(all, ::testing::Contains("C:\\Musica\\empty\\.keep"));
    // isFile() looks through a link to its target, so song-link.mp3 passes, while broken.mp3 or a
    // listed folder would fail here.
    for (const QString &path : all)
        EXPECT_TRUE(QFileInfo(mapping.toHost(path)).isFile()) << qPrintable(path);
    EXPECT_EQ(all.size(), QSet<QString>(all.cbegin(), all.cend()).size()); // no path twice
}

TEST_F(FindFileTest, KeepsTheDirectoryTextAsGivenAndAddsOneBackslash)
{
    // Only the part below the given directory takes its spelling from the disk: z.mp3 stays in
    // lower case although the filter says *.MP3.
    EXPECT_THAT(find(QStringLiteral("c:\\MUSICA\\zeta"), QStringLiteral("*.MP3"), false),
                ElementsAre("c:\\MUSICA\\zeta\\z.mp3"));
    EXPECT_THAT(find(QStringLiteral("c:\\MUSICA\\zeta\\"), QStringLiteral("*.MP3"), false),
                ElementsAre("c:\\MUSICA\\zeta\\z.mp3"));
    // A bare drive letter means the root of the drive. Musica and Zeta are found by the walk here,
    // so they appear as they are written on disk.
    EXPECT_THAT(find(QStringLiteral("C:"), QStringLiteral("z.mp3"), true), ElementsAre("C:\\Musica\\Zeta\\z.mp3"));
}

TEST_F(FindFileTest, EmptyOrMissingDirectoryFindsNothingAndEmptiesFiles)
{
    FileFinder finder(mapping);
    // The stale entry shows that execute() empties the list even when there is nothing to walk.
    finder.files = QStringList{QStringLiteral("left from before")};
    finder.directory = QString();
    finder.recurse = true;
    finder.execute();
    EXPECT_THAT(finder.files, IsEmpty());

    // In turn: a folder that does not exist, a path without a drive letter, and a drive that is
    // not in the table.
    for (const char *directory : {"C:\\Nowhere", "Musica", "Q:\\"}) {
        finder.files = QStringList{QStringLiteral("left from before")};
        finder.directory = QString::fromUtf8(directory);
        finder.execute();
        EXPECT_THAT(finder.files, IsEmpty()) << directory;
    }
}

TEST_F(FindFileTest, EachRunReplacesTheFilesOfTheLast)
{
    // Directory and filter stay set between runs. The value of recurse does not matter here, since
    // the one .wma file lies directly in Musica.
    FileFinder finder(mapping);
    finder.directory = QStringLiteral("C:\\Musica");
    finder.filter = QStringLiteral("*.mp3");
    finder.execute();
    finder.filter = QStringLiteral("*.wma");
    finder.execute();
    EXPECT_THAT(finder.files, ElementsAre("C:\\Musica\\c.wma"));
}

TEST_F(FindFileTest, OneWalkGivesWhatOneRunPerPatternGives)
{
    // The patterns overlap on purpose: A.MP3 matches both *.mp3 and a*, so it must appear in both
    // groups. With *.wma first, c.wma leads the result, which a merge by name would not give.
    const QStringList patterns{QStringLiteral("*.wma"), QStringLiteral("*.mp3"), QStringLiteral("a*"),
                               QStringLiteral("*.ogg")};
    for (const bool recurse : {true, false}) {
        QStringList perPattern;
        for (const QString &pattern : patterns)
            perPattern += find(QStringLiteral("C:\\Musica"), pattern, recurse);
        EXPECT_EQ(findFilesByPatterns(mapping, QStringLiteral("C:\\Musica"), patterns, recurse), perPattern);
    }
}

TEST_F(FindFileTest, GroupsByPatternAndListsAFileOnceForEachPatternItMatches)
{
    // a2.mp3 matches both patterns and closes the list as the whole second group; deep.mp3 matches
    // the first alone.
    EXPECT_THAT(
        findFilesByPatterns(mapping, QStringLiteral("C:\\Musica\\alpha"),
                            {QStringLiteral("*.mp3"), QStringLiteral("a*")}, true),
        ElementsAre("C:\\Musica\\alpha\\a2.mp3", "C:\\Musica\\alpha\\sub\\deep.mp3", "C:\\Musica\\alpha\\a2.mp3"));
}

TEST_F(FindFileTest, NamesBeyondAsciiSortAndDecode)
{
    // These files also bring the folder Altri into being, which the plain open() below needs.
    tree.writeFile(QStringLiteral("Altri/eagle.mp3"));
    tree.writeFile(QStringLiteral("Altri/Zed.mp3"));
    tree.writeFile(QStringLiteral("Altri/école.mp3"));
    // A name written on Windows: "café" in Windows-1252.
    const QByteArray windowsName = QFile::encodeName(tree.path(QStringLiteral("Altri/"))) + "caf\xe9.mp3";
    ::close(::open(windowsName.constData(), O_WRONLY | O_CREAT, 0644));
    // In upper case the first letters compare as C, E, Z (0x5A) and É (0xC9), so école comes after
    // Zed rather than beside eagle.
    EXPECT_THAT(
        find(QStringLiteral("C:\\Altri"), QStringLiteral("*.mp3"), false),
        ElementsAre("C:\\Altri\\café.mp3", "C:\\Altri\\eagle.mp3", "C:\\Altri\\Zed.mp3", "C:\\Altri\\école.mp3"));
}

// A list file holds one path a line: a file whose name holds a line break,
// or any file in a folder whose name holds one, is left out of every scan.
TEST_F(FindFileTest, LeavesOutNamesWithLineBreaks)
{
    tree.writeFile(QStringLiteral("Righe/prima.mp3"));
    tree.writeFile(QStringLiteral("Righe/due\nrighe.mp3"));
    tree.writeFile(QStringLiteral("Righe/ritorno\r.mp3"));
    // The name dentro.mp3 is harmless in itself; the line break in its folder's name is what would
    // split the path over two lines. The plain folder sotto next to it must still be walked.
    tree.writeFile(QStringLiteral("Righe/cartella\nrotta/dentro.mp3"));
    tree.writeFile(QStringLiteral("Righe/sotto/ultima.mp3"));
    EXPECT_THAT(findFilesByPatterns(mapping, QStringLiteral("C:\\Righe"), {QStringLiteral("*.mp3")}, true),
                ElementsAre("C:\\Righe\\prima.mp3", "C:\\Righe\\sotto\\ultima.mp3"));
}

TEST_F(FindFileTest, SkipsAFolderThatCannotBeRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every folder";
    tree.writeFile(QStringLiteral("Chiusa/dentro/x.mp3"));
    tree.writeFile(QStringLiteral("Chiusa/y.mp3"));
    // Without read permission the folder cannot be listed; the walk must go on and still return
    // y.mp3.
    QFile::setPermissions(tree.path(QStringLiteral("Chiusa/dentro")), QFileDevice::WriteOwner);
    EXPECT_THAT(find(QStringLiteral("C:\\Chiusa"), QStringLiteral("*.mp3"), true), ElementsAre("C:\\Chiusa\\y.mp3"));
    // Give the permissions back so that the folder can be emptied and removed. The check above is
    // an EXPECT, which does not leave the test, so this line runs even when it fails.
    QFile::setPermissions(tree.path(QStringLiteral("Chiusa/dentro")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
