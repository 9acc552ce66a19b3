// The tag reader on TagLib, over real song files of every kind made by the
// tests, and over what is no song file at all.

#include "platform/TagLibReader.h"
#include "tests/platform/TempTree.h"
#include "tests/support/Fifo.h"
#include "tests/support/TaggedFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every accented letter here exists in Latin-1, so the same values fit the Latin-1 fixture as well
// as the UTF-16 and UTF-8 ones. A letter from outside Latin-1 would make the id3v23-latin1 case
// fail.
const FixtureTags kTags{QStringLiteral("Lucio Pezzali"),
                        QStringLiteral("Perché no"),
                        QStringLiteral("Città"),
                        QStringLiteral("Pop"),
                        2004,
                        7};

TEST(TagReader, EveryKindOfTag)
{
    using Writer = std::function<bool(const QString &, const FixtureTags &, int)>;
    // The bitrate is the expected kbit/s of the fixture's audio, which the tag has no say in, so
    // it differs by kind while the tag values stay the same.
    const struct {
        const char *name;
        Writer write;
        int bitrate;
    } kinds[] = {
        {"id3v22.mp3", writeMp3Id3v22, 128},
        {"id3v23-utf16.mp3", writeMp3Id3v23Utf16, 128},
        {"id3v23-latin1.mp3", writeMp3Id3v23Latin1, 128},
        {"id3v24.mp3", writeMp3Id3v24Utf8, 128},
        {"ape.mp3", writeMp3Ape, 128},
        {"unsync.mp3", writeId3v2Unsynchronised, 128},
        {"song.flac", writeFlac, 1},
        {"song.ogg", writeOggVorbis, 1},
        {"song.m4a", writeMp4, 2},
        {"song.wma", writeAsf, 64},
    };
    TempTree tree;
    TagLibReader reader;
    // One reader serves all the kinds in turn, so anything it carried over from one file could
    // show as a wrong field in the next.
    for (const auto &kind : kinds) {
        const QString path = tree.path(QString::fromLatin1(kind.name));
        ASSERT_TRUE(kind.write(path, kTags, 3)) << kind.name;
        const SongTags tags = reader.read(QFile::encodeName(path));
        // The literals 2004 and 7 repeat the year and track of kTags and must change with them; 3
        // is the length in seconds given to the writer above.
        EXPECT_EQ(tags, (SongTags{kTags.artist, kTags.title, kTags.album, kTags.genre, 2004, 7, 3, kind.bitrate}))
            << kind.name;
    }
}

TEST(TagReader, Id3v1IsLatin1CutTo30Bytes)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("v1.mp3"));
    ASSERT_TRUE(writeMp3Id3v1(path,
                              {QStringLiteral("Artista"), QStringLiteral("Un titolo molto lungo di più di trenta"),
                               QStringLiteral("Album"), QStringLiteral("Rock"), 1999, 2},
                              2));
    const SongTags tags = TagLibReader().read(QFile::encodeName(path));
    // The title has 38 characters. The cut falls after the "d" of the second "di", the 30th
    // character, and ù counts as one byte there. Stored as UTF-8 the ù would take two, and the cut
    // would come one letter sooner.
    EXPECT_EQ(tags.title, "Un titolo molto lungo di più d");
    // ID3v1 stores a genre as a number into a fixed list, so this test needs a genre that is on
    // the list.
    EXPECT_EQ(tags.genre, "Rock");
    EXPECT_EQ(tags.year, 1999);
    EXPECT_EQ(tags.track, 2);
}

TEST(TagReader, ControlCharactersInATagBecomeBlanks)
{
    TempTree tree;
    const QString path = tree.path(QStringLiteral("controls.mp3"));
    ASSERT_TRUE(writeMp3Id3v24Utf8(path, {QStringLiteral("A\tB"), QStringLiteral("Uno\r\nDue"), {}, {}, 0, 0}, 1));
    const SongTags tags = TagLibReader().read(QFile::encodeName(path));
    EXPECT_EQ(tags.artist, "A B");
    // Each control character becomes a blank of its own: CR and LF leave two, and they are not
    // merged into one.
    EXPECT_EQ(tags.title, "Uno  Due");
}

// What is broken gives empty or partial tags: no crash, no wait, nothing else.
TEST(TagReader, BrokenFilesAndWhatIsNoFile)
{
    TempTree tree;
    auto at = [&](const char *name) { return tree.path(QString::fromLatin1(name)); };
    ASSERT_TRUE(writeId3v2HugeDeclaredSize(at("huge.mp3")));
    ASSERT_TRUE(writeId3v2FrameBeyondFile(at("beyond.mp3")));
    ASSERT_TRUE(writeId3v2Utf16WithoutBom(at("nobom.mp3"), kTags, 3));
    ASSERT_TRUE(writeId3v2InvalidUtf8(at("badutf8.mp3"), 1));
    ASSERT_TRUE(writeTruncatedFlac(at("cut.flac")));
    ASSERT_TRUE(writeEmpty(at("empty.mp3")));
    tree.makeFolder(QStringLiteral("folder.mp3"));
    ASSERT_TRUE(makeFifo(at("fifo.mp3")));
    // The watch is set up once the FIFO exists and before the first read, and it lives until the
    // end of the test. Opening a FIFO for reading normally blocks until somebody opens it for
    // writing.
    FifoWatch watch(at("fifo.mp3"));

    TagLibReader reader;
    auto read = [&](const char *name) { return reader.read(QFile::encodeName(at(name))); };
    EXPECT_EQ(read("huge.mp3").title, "Titolo enorme");
    EXPECT_EQ(read("beyond.mp3").artist, "Artista intero");
    // The text is lost but the audio is still measured, so hasTags() is false here while the
    // result is not empty().
    EXPECT_FALSE(read("nobom.mp3").hasTags());
    EXPECT_EQ(read("nobom.mp3").seconds, 3);
    EXPECT_EQ(read("badutf8.mp3").artist, "Artista");
    // Nothing creates missing.mp3. The other four exist, but give neither tags nor a playing time.
    for (const char *nothing : {"cut.flac", "empty.mp3", "folder.mp3", "fifo.mp3", "missing.mp3"})
        EXPECT_TRUE(read(nothing).empty()) << nothing;
    EXPECT_TRUE(reader.read(QByteArray()).empty());
    // This is asked only after the loop above, since that is where fifo.mp3 is read.
    EXPECT_FALSE(watch.rescued()) << "the reader waited on the FIFO";
}

} // namespace
