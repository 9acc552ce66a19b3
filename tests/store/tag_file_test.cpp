// Tag files: written line for line beside their list file, and read back only
// when they belong to exactly that list file's bytes.

#include "platform/ContentHash.h"
#include "store/ArchivePaths.h"
#include "store/TagFile.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

const QByteArray kList = "Musica\\a.mp3\r\nMusica\\b.mp3\r\n\r\nc.mp3\r\n";

// The first song's line taken out and an empty line added at the end.
QByteArray shifted(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeAt(1);
    lines.insert(lines.size() - 1, QByteArray());
    return lines.join('\n');
}

std::vector<SongTags> someTags()
{
    std::vector<SongTags> tags(4);
    tags[0] = SongTags{QStringLiteral("Vasco Rossi"),
                       QStringLiteral("Albachiara"),
                       QStringLiteral("Non siamo mica"),
                       QStringLiteral("Rock"),
                       1979,
                       3,
                       263,
                       192};
    tags[1] = SongTags{QStringLiteral("Città\tvuota"), QStringLiteral("Riga\r\nnuova"), {}, {}, 0, 0, 0, 0};
    tags[3].seconds = 61; // the audio read, no tag
    return tags;
}

TEST(TagFile, RoundTripLineForLine)
{
    const QByteArray bytes = tagfile::format(kList, someTags());
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 6); // header, four songs, the piece after the last LF
    // The first line names the list by its size and hash, then the hash of
    // the lines below: the stored files rely on all three staying the same.
    const QByteArray body = bytes.mid(bytes.indexOf('\n') + 1);
    EXPECT_EQ(lines[0], "verlindo-tags 2\t" + QByteArray::number(kList.size()) + "\t8927d0682555e03a\t"
                            + QByteArray::number(ContentHash::of(body.constData(), std::size_t(body.size())), 16)
                                  .rightJustified(16, '0'));
    EXPECT_EQ(lines[1], "Vasco Rossi\tAlbachiara\tNon siamo mica\t1979\tRock\t3\t263\t192");
    EXPECT_EQ(lines[2], QByteArray("Città vuota\tRiga  nuova\t\t\t\t\t\t")); // no control character stays
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "\t\t\t\t\t\t61\t");

    const std::optional<std::vector<SongTags>> back = tagfile::parse(bytes, kList);
    ASSERT_TRUE(back.has_value());
    std::vector<SongTags> expected = someTags();
    expected[1].artist = QStringLiteral("Città vuota");
    expected[1].title = QStringLiteral("Riga  nuova");
    EXPECT_EQ(*back, expected);
}

TEST(TagFile, IgnoredWhenItDoesNotBelongToTheListOrIsDamaged)
{
    const QByteArray bytes = tagfile::format(kList, someTags());
    const struct {
        const char *what;
        QByteArray tags;
        QByteArray list;
    } cases[] = {
        {"the list changed by hand", bytes, "Musica\\a.mp3\r\nMusica\\B.mp3\r\n\r\nc.mp3\r\n"},
        {"a song more in the list", bytes, kList + "d.mp3\r\n"},
        {"truncated", bytes.left(bytes.size() - 5), kList},
        {"its last line end lost", bytes.chopped(1), kList},
        {"a line too few", bytes.left(bytes.lastIndexOf('\n', bytes.size() - 2) + 1), kList},
        {"random bytes", QByteArray("\x01\xff\x7fverlindo-tags 1\tx\n\n", 21), kList},
        {"empty", QByteArray(), kList},
        {"a field too many", tagfile::format(kList, someTags()).replace("\t192", "\t192\tx"), kList},
        // The same count of lines, of fields in each, but moved: the tags
        // would go to other songs.
        {"a line taken out, an empty one added", shifted(bytes), kList},
        {"a value changed", QByteArray(bytes).replace("1979", "1980"), kList},
        {"the lines' hash damaged", QByteArray(bytes).replace(bytes.indexOf('\n') - 1, 1, "x"), kList},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(tagfile::parse(c.tags, c.list).has_value()) << c.what;
        EXPECT_FALSE(tagfile::lines(c.tags, c.list).has_value()) << c.what;
    }
}

// The files of earlier builds, tied to their list alone, are still read.
TEST(TagFile, FilesOfTheFirstVersionAreStillRead)
{
    const QByteArray bytes = tagfile::format(kList, someTags());
    const QByteArray body = bytes.mid(bytes.indexOf('\n') + 1);
    const QByteArray first = "verlindo-tags 1\t" + QByteArray::number(kList.size()) + "\t8927d0682555e03a\n";
    const std::optional<std::vector<SongTags>> back = tagfile::parse(first + body, kList);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ((*back)[0].artist, "Vasco Rossi");
    EXPECT_EQ((*back)[3].seconds, 61);
}

TEST(TagFile, NamedAfterItsListFileBesideTheArchive)
{
    const ArchivePaths paths(QStringLiteral("/a/b"));
    EXPECT_EQ(paths.tagFileOf(paths.cdFile(3)), "/a/b/tags/cdfile_3.tags");
    EXPECT_EQ(paths.tagFileOf(paths.autoFolderList()), "/a/b/tags/autfold.tags");
    EXPECT_EQ(paths.tagsFolder(), "/a/b/tags");
}

} // namespace
