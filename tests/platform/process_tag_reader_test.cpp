// The tag reader process: a file that crashes or stalls it costs that file
// alone, the caller's stop is heard while a file stalls, a reader that cannot
// run says so, and what is no audio is given up without being searched.

#include "importers/SongTagsRead.h"
#include "platform/ProcessTagReader.h"
#include "platform/TagLibReader.h"
#include "tests/platform/TempTree.h"
#include "tests/support/TaggedFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

QByteArray at(const TempTree &tree, const char *name)
{
    return QFile::encodeName(tree.path(QString::fromLatin1(name)));
}

TEST(ProcessTagReader, ACrashOrAStallCostsThatFileAloneAndTheNextIsRead)
{
    TempTree tree;
    ProcessTagReader reader(QStringLiteral(VERLINDO_TAG_READER_STUB), 300ms);
    struct Case {
        const char *name;
        TagReadResult result;
        const char *title;
    };
    const Case cases[] = {
        {"one.mp3", TagReadResult::Read, "one.mp3"},       {"crash.mp3", TagReadResult::Failed, ""},
        {"two.mp3", TagReadResult::Read, "two.mp3"},       {"hang.mp3", TagReadResult::Failed, ""},
        {"three.mp3", TagReadResult::Read, "three.mp3"},   {"garbage.mp3", TagReadResult::Failed, ""},
        {"four.mp3", TagReadResult::Read, "four.mp3"},
    };
    for (const Case &c : cases) {
        const TagReading reading = reader.readTags(at(tree, c.name));
        EXPECT_EQ(reading.result, c.result) << c.name;
        EXPECT_EQ(reading.tags.title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(reading.tags.artist.isEmpty(), c.result != TagReadResult::Read) << c.name;
    }
    EXPECT_TRUE(reader.problem().isEmpty());
}

TEST(ProcessTagReader, TheCallersStopIsHeardWhileAFileStalls)
{
    TempTree tree;
    ProcessTagReader reader(QStringLiteral(VERLINDO_TAG_READER_STUB), std::chrono::hours(1));
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        stop = true;
    });
    // Were the stop not heard, this would wait for an hour (and the test time out).
    EXPECT_EQ(reader.readTags(at(tree, "hang.mp3"), &stop).result, TagReadResult::Stopped);
    stopper.join();
    stop = false;
    EXPECT_EQ(reader.readTags(at(tree, "after.mp3"), &stop).tags.title, "after.mp3");
}

TEST(ProcessTagReader, AReaderThatCannotRunSaysSoForEveryFile)
{
    TempTree tree;
    for (const QString &program : {tree.path(QStringLiteral("missing-reader")), QStringLiteral("/bin/true")}) {
        ProcessTagReader reader(program);
        EXPECT_EQ(reader.readTags(at(tree, "a.mp3")).result, TagReadResult::NoReader) << qPrintable(program);
        EXPECT_EQ(reader.readTags(at(tree, "b.mp3")).result, TagReadResult::NoReader) << qPrintable(program);
        EXPECT_THAT(reader.problem().toStdString(), ::testing::HasSubstr("lettore di tag")) << qPrintable(program);
    }
}

// Through the real reader: the tags as TagLib in this process reads them;
// what is no audio (zeros, a 4 GiB sparse file, a picture) given up.
TEST(ProcessTagReader, TheRealReaderReadsTagsAndGivesUpWhatIsNoAudio)
{
    TempTree tree;
    ASSERT_TRUE(writeMp3Id3v24Utf8(tree.path(QStringLiteral("song.mp3")),
                                   {QStringLiteral("Artista"), QStringLiteral("Titolo"), QStringLiteral("Album"),
                                    QStringLiteral("Rock"), 1999, 3},
                                   4));
    ASSERT_TRUE(writeFlac(tree.path(QStringLiteral("song.flac")),
                          {QStringLiteral("A"), QStringLiteral("T"), {}, {}, 0, 0}, 2));
    tree.writeFile(QStringLiteral("zeros.mp3"), QByteArray(1 << 20, '\0'));
    tree.writeFile(QStringLiteral("picture.mp3"), QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) + QByteArray(4096, 'x'));
    {
        QFile sparse(tree.path(QStringLiteral("sparse.mp3")));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(4) << 30));
    }
    ProcessTagReader reader(QStringLiteral(VERLINDO_TAG_READER));
    TagLibReader here;
    for (const char *name : {"song.mp3", "song.flac"}) {
        const TagReading reading = reader.readTags(at(tree, name));
        EXPECT_EQ(reading.result, TagReadResult::Read) << name;
        EXPECT_EQ(reading.tags, here.read(at(tree, name))) << name;
        EXPECT_TRUE(reading.tags.hasTags()) << name;
    }
    for (const char *name : {"zeros.mp3", "picture.mp3", "sparse.mp3"})
        EXPECT_EQ(reader.readTags(at(tree, name)).result, TagReadResult::NotAudio) << name;
    EXPECT_EQ(reader.readTags(at(tree, "missing.mp3")).result, TagReadResult::Read);
    EXPECT_TRUE(reader.readTags(at(tree, "missing.mp3")).tags.empty());
}

// Many songs read over the cores: the progress is asked while a file
// stalls the reader, stopping it ends the reading at once, and the files
// that failed are named.
TEST(ProcessTagReader, ManySongsAnswerTheProgressWhileAFileStalls)
{
    TempTree tree;
    ProcessTagReader reader(QStringLiteral(VERLINDO_TAG_READER_STUB), 400ms);
    const QList<QByteArray> paths{at(tree, "a.mp3"), at(tree, "crash.mp3"), at(tree, "hang.mp3"), QByteArray(),
                                  at(tree, "b.mp3")};
    std::vector<SongTags> tags;
    int asked = 0;
    const importers::TagReadReport report =
        importers::readSongTags(reader, paths, tags, [&](std::size_t, std::size_t) { return ++asked > 0; });
    EXPECT_TRUE(report.whole);
    EXPECT_GE(asked, 3) << "the progress was not asked while the file stalled";
    EXPECT_THAT(report.failed, ::testing::UnorderedElementsAre(paths[1], paths[2]));
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0].title, "a.mp3");
    EXPECT_TRUE(tags[3].empty());
    EXPECT_EQ(tags[4].title, "b.mp3");

    ProcessTagReader stalling(QStringLiteral(VERLINDO_TAG_READER_STUB), std::chrono::hours(1));
    const importers::TagReadReport stopped = importers::readSongTags(
        stalling, {at(tree, "hang1.mp3"), at(tree, "hang2.mp3"), at(tree, "c.mp3")}, tags,
        [](std::size_t, std::size_t) { return false; });
    EXPECT_FALSE(stopped.whole);
    EXPECT_TRUE(stopped.failed.empty());
}

} // namespace
