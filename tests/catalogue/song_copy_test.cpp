/*
 * Two tables of cases fix how the copy command's paths are built as plain text: the stored path
 * and a drive entry give the source, then the source and a folder give the destination. No file is
 * touched, so the paths need not exist.
 */
#include "catalogue/SongCopy.h"

#include <gtest/gtest.h>

namespace {

TEST(SongCopy, SourcePath)
{
    struct Case {
        QString stored, entry, expected;
    };
    // The entry gives its first two characters: "d: [musica]" turns "Musica\brano.mp3" into
    // "d:\Musica\brano.mp3". "C:/Musica/a.mp3" holds no ":\", so it too gets the drive; with an
    // empty entry the path stays as stored.
    const Case cases[] = {
        {QStringLiteral("Musica\\brano.mp3"), QStringLiteral("d: [musica]"), QStringLiteral("d:\\Musica\\brano.mp3")},
        {QStringLiteral("brano.mp3"), QStringLiteral("e: []"), QStringLiteral("e:\\brano.mp3")},
        {QStringLiteral("C:\\Musica\\brano.mp3"), QStringLiteral("d: [musica]"),
         QStringLiteral("C:\\Musica\\brano.mp3")},
        // ":\" anywhere counts, not only after a drive letter.
        {QStringLiteral("rete\\x:\\a.mp3"), QStringLiteral("d: []"), QStringLiteral("rete\\x:\\a.mp3")},
        {QStringLiteral("C:/Musica/a.mp3"), QStringLiteral("d: []"), QStringLiteral("d:\\C:/Musica/a.mp3")},
        {QStringLiteral("Musica\\brano.mp3"), QString(), QStringLiteral("Musica\\brano.mp3")},
        {QString(), QStringLiteral("d: []"), QStringLiteral("d:\\")},
    };
    for (const Case &k : cases)
        EXPECT_EQ(songcopy::sourcePath(k.stored, k.entry), k.expected) << k.stored.toStdString();
}

TEST(SongCopy, DestinationPath)
{
    struct Case {
        QString folder, source, expected;
    };
    // The name starts after the last backslash, slash or colon, so "d:brano.mp3" gives
    // "brano.mp3". A separator ending the folder isn't doubled, and the name's trailing space is
    // kept.
    const Case cases[] = {
        {QStringLiteral("C:\\Copie"), QStringLiteral("d:\\Musica\\brano.mp3"), QStringLiteral("C:\\Copie\\brano.mp3")},
        {QStringLiteral("C:\\"), QStringLiteral("d:\\brano.mp3"), QStringLiteral("C:\\brano.mp3")},
        {QStringLiteral("C:/Copie/"), QStringLiteral("C:/Musica/brano.mp3"), QStringLiteral("C:/Copie/brano.mp3")},
        {QStringLiteral("C:\\Copie"), QStringLiteral("d:brano.mp3"), QStringLiteral("C:\\Copie\\brano.mp3")},
        {QStringLiteral("C:\\Copie"), QStringLiteral("brano.mp3 "), QStringLiteral("C:\\Copie\\brano.mp3 ")},
    };
    for (const Case &k : cases)
        EXPECT_EQ(songcopy::destinationPath(k.folder, k.source), k.expected) << k.source.toStdString();
}

} // namespace
