#include "tests/support/TaggedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggpage.h>
#include <taglib/oggpageheader.h>
#include <taglib/tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The fixtures are read back with TagLib itself: every field, the playing
// time, and what kind of file and tag TagLib saw, so that a fixture that does
// not hold what its name says fails here and not in the tag reader's tests.

namespace {

using Writer = std::function<bool(const QString &, const FixtureTags &, int)>;

// Texts compared as UTF-8, so that a difference prints readably.
std::string text(const TagLib::String &s)
{
    return QString::fromStdWString(s.toWString()).toStdString();
}

QByteArray path8(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every text frame of an ID3v2 tag has this encoding.
void expectId3v2(TagLib::File *file, unsigned version, TagLib::String::Type encoding)
{
    auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file);
    ASSERT_NE(mpeg, nullptr);
    ASSERT_TRUE(mpeg->hasID3v2Tag());
    EXPECT_FALSE(mpeg->hasID3v1Tag());
    EXPECT_FALSE(mpeg->hasAPETag());
    TagLib::ID3v2::Tag *tag = mpeg->ID3v2Tag();
    EXPECT_EQ(tag->header()->majorVersion(), version);
    int frames = 0;
    for (TagLib::ID3v2::Frame *frame : tag->frameList()) {
        auto *textFrame = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame *>(frame);
        ASSERT_NE(textFrame, nullptr) << frame->frameID().data();
        EXPECT_EQ(textFrame->textEncoding(), encoding) << frame->frameID().data();
        ++frames;
    }
    EXPECT_GT(frames, 0);
}

struct Case {
    const char *name;
    Writer write;
    const char *extension;
    FixtureTags tags;
    int seconds;
    FixtureTags expected; // what TagLib gives back
    int bitrate;          // kbit/s as TagLib 1.13 gives it
    std::function<void(TagLib::File *)> checkKind;
};

FixtureTags tagsOf(const char *artist, const char *title, const char *album, const char *genre, int year, int track)
{
    return {QString::fromUtf8(artist),
            QString::fromUtf8(title),
            QString::fromUtf8(album),
            QString::fromUtf8(genre),
            year,
            track};
}

const FixtureTags kItalian = tagsOf("Lucio Città", "Perché no", "Canzoni à la carte", "Pop", 1998, 7);

std::vector<Case> cases()
{
    using TagLib::String;
    std::vector<Case> list;
    list.push_back(
        {"id3v1", writeMp3Id3v1, "mp3",
         tagsOf("Città Vecchia", "Un titolo lunghissimo più di trenta caratteri", "Perché", "Rock", 1977, 12), 3,
         tagsOf("Città Vecchia", "Un titolo lunghissimo più di t", "Perché", "Rock", 1977, 12), 128,
         [](TagLib::File *file) {
        auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file);
        ASSERT_NE(mpeg, nullptr);
        EXPECT_TRUE(mpeg->hasID3v1Tag());
        EXPECT_FALSE(mpeg->hasID3v2Tag());
        EXPECT_FALSE(mpeg->hasAPETag());
         }});
    // A genre that the ID3v1 list does not hold is not written.
    list.push_back({"id3v1 unknown genre", writeMp3Id3v1, "mp3", tagsOf("A", "B", "C", "Tarantella", 0, 0), 1,
                    tagsOf("A", "B", "C", "", 0, 0), 128, nullptr});
    list.push_back({"id3v2.2", writeMp3Id3v22, "mp3", tagsOf("Ελένη", "Perché", "Città", "Jazz", 2001, 3), 3,
                    tagsOf("Ελένη", "Perché", "Città", "Jazz", 2001, 3), 128,
                    [](TagLib::File *file) { expectId3v2(file, 2, String::UTF16); }});
    list.push_back({"id3v2.3 UTF-16", writeMp3Id3v23Utf16, "mp3", kItalian, 3, kItalian, 128,
                    [](TagLib::File *file) { expectId3v2(file, 3, String::UTF16); }});
    list.push_back({"id3v2.3 Latin-1", writeMp3Id3v23Latin1, "mp3", kItalian, 5, kItalian, 128,
                    [](TagLib::File *file) { expectId3v2(file, 3, String::Latin1); }});
    // A title holding a TAB, a CR and an LF, as TagLib hands them on.
    list.push_back({"id3v2.4 UTF-8", writeMp3Id3v24Utf8, "mp3",
                    tagsOf("Zoë", "Riga uno\tdue\r\ntre", "Città", "Folk", 2010, 1), 2,
                    tagsOf("Zoë", "Riga uno\tdue\r\ntre", "Città", "Folk", 2010, 1), 128,
                    [](TagLib::File *file) { expectId3v2(file, 4, String::UTF8); }});
    // Only some fields written: the others stay empty.
    list.push_back({"id3v2.4 sparse", writeMp3Id3v24Utf8, "mp3", tagsOf("Solo", "Titolo", "", "", 0, 0), 1,
                    tagsOf("Solo", "Titolo", "", "", 0, 0), 128, [](TagLib::File *file) {
                        auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file);
                        ASSERT_NE(mpeg, nullptr);
                        EXPECT_EQ(mpeg->ID3v2Tag()->frameList().size(), 2U);
                    }});
    list.push_back({"APEv2", writeMp3Ape, "mp3", kItalian, 3, kItalian, 128, [](TagLib::File *file) {
                        auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file);
                        ASSERT_NE(mpeg, nullptr);
                        EXPECT_TRUE(mpeg->hasAPETag());
                        EXPECT_FALSE(mpeg->hasID3v2Tag());
                        EXPECT_FALSE(mpeg->hasID3v1Tag());
                        EXPECT_EQ(mpeg->APETag()->itemListMap().size(), 6U);
                    }});
    list.push_back({"FLAC", writeFlac, "flac", kItalian, 3, kItalian, 1, [](TagLib::File *file) {
                        auto *flac = dynamic_cast<TagLib::FLAC::File *>(file);
                        ASSERT_NE(flac, nullptr);
                        EXPECT_TRUE(flac->hasXiphComment());
                        EXPECT_FALSE(flac->hasID3v2Tag());
                        EXPECT_EQ(flac->audioProperties()->sampleFrames(), 3ULL * 44100);
                        EXPECT_EQ(flac->audioProperties()->sampleRate(), 44100);
                    }});
    list.push_back({"Ogg Vorbis", writeOggVorbis, "ogg", kItalian, 4, kItalian, 1, [](TagLib::File *file) {
                        auto *ogg = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file);
                        ASSERT_NE(ogg, nullptr);
                        EXPECT_EQ(ogg->audioProperties()->sampleRate(), 44100);
                        EXPECT_EQ(ogg->audioProperties()->lengthInMilliseconds(), 4000);
                    }});
    list.push_back({"MP4", writeMp4, "m4a", kItalian, 3, kItalian, 2, [](TagLib::File *file) {
                        auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file);
                        ASSERT_NE(mp4, nullptr);
                        EXPECT_TRUE(mp4->hasMP4Tag());
                        EXPECT_EQ(mp4->audioProperties()->codec(), TagLib::MP4::Properties::AAC);
                        EXPECT_EQ(mp4->audioProperties()->sampleRate(), 44100);
                    }});
    list.push_back({"ASF", writeAsf, "wma", kItalian, 3, kItalian, 64, [](TagLib::File *file) {
                        auto *asf = dynamic_cast<TagLib::ASF::File *>(file);
                        ASSERT_NE(asf, nullptr);
                        EXPECT_EQ(asf->audioProperties()->sampleRate(), 8000);
                        EXPECT_EQ(asf->audioProperties()->lengthInMilliseconds(), 3000);
                    }});
    // Unsynchronised: the BOM FF FE and the ÿ (FF 00 in UTF-16LE) each get
    // a 0x00 after their 0xFF; TagLib takes them out again.
    list.push_back({"id3v2.3 unsynchronised", writeId3v2Unsynchronised, "mp3",
                    tagsOf("Ÿvonne", "Perché ÿ", "Città", "Pop", 1999, 2), 3,
                    tagsOf("Ÿvonne", "Perché ÿ", "Città", "Pop", 1999, 2), 128,
                    [](TagLib::File *file) { expectId3v2(file, 3, String::UTF16); }});
    return list;
}

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class TaggedFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(TaggedFileTest, TagLibReadsEveryField)
{
    const Case &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sub/folder/song.") + QLatin1String(c.extension));
    ASSERT_TRUE(c.write(path, c.tags, c.seconds));
    const qint64 size = QFileInfo(path).size();
    EXPECT_LT(size, 100 * 1024) << "a fixture should stay small";

    TagLib::FileRef ref(path8(path).constData());
    ASSERT_FALSE(ref.isNull());
    ASSERT_TRUE(ref.file()->isValid());
    const TagLib::Tag *tag = ref.tag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(text(tag->artist()), c.expected.artist.toStdString());
    EXPECT_EQ(text(tag->title()), c.expected.title.toStdString());
    EXPECT_EQ(text(tag->album()), c.expected.album.toStdString());
    EXPECT_EQ(text(tag->genre()), c.expected.genre.toStdString());
    EXPECT_EQ(int(tag->year()), c.expected.year);
    EXPECT_EQ(int(tag->track()), c.expected.track);

    const TagLib::AudioProperties *audio = ref.audioProperties();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->lengthInSeconds(), c.seconds) << audio->lengthInMilliseconds() << " ms";
    EXPECT_EQ(audio->bitrate(), c.bitrate);
    if (c.checkKind)
        c.checkKind(ref.file());
}

// A case's name as a test name: letters and digits, the rest '_'.
template <typename C>
std::string testName(const ::testing::TestParamInfo<C> &info)
{
    std::string name;
    for (const char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TaggedFileTest, ::testing::ValuesIn(cases()), testName<Case>);

// The unsynchronised fixture really is: the header's flag is set and the
// byte order mark is stored as FF 00 FE.
TEST(TaggedFiles, UnsynchronisedTagHoldsInsertedZeros)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.mp3"));
    ASSERT_TRUE(writeId3v2Unsynchronised(path, kItalian, 1));
    const QByteArray bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), 10);
    EXPECT_EQ(quint8(bytes[5]) & 0x80, 0x80);
    EXPECT_TRUE(bytes.contains(QByteArray("\xFF\x00\xFE", 3)));
    EXPECT_FALSE(bytes.left(bytes.indexOf(QByteArray("\xFF\xFB", 2))).contains(QByteArray("\xFF\xFE", 2)));
}

// Every Ogg page is as TagLib renders it again from its header and packets:
// the same lacing, the same granule position and the same checksum.
TEST(TaggedFiles, OggPagesCarryTheirChecksum)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("song.ogg"));
    ASSERT_TRUE(writeOggVorbis(path, kItalian, 7));
    const QByteArray bytes = fileBytes(path);
    TagLib::Ogg::Vorbis::File file(path8(path).constData());
    ASSERT_TRUE(file.isValid());
    long long offset = 0;
    int pages = 0;
    while (offset < bytes.size()) {
        TagLib::Ogg::Page page(&file, offset);
        ASSERT_TRUE(page.header()->isValid()) << "page at " << offset;
        const TagLib::ByteVector rendered = page.render();
        ASSERT_GT(rendered.size(), 0U);
        EXPECT_EQ(QByteArray(rendered.data(), int(rendered.size())), bytes.mid(offset, rendered.size()))
            << "page " << pages;
        offset += page.size();
        ++pages;
    }
    EXPECT_EQ(offset, bytes.size());
    EXPECT_GE(pages, 4); // the identification header, comment and setup, two or more of audio
}

struct BrokenCase {
    const char *name;
    const char *fileName;
    std::function<bool(const QString &)> write;
    bool opens; // TagLib gives a file at all
    FixtureTags expected;
    int seconds;
};

void PrintTo(const BrokenCase &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<BrokenCase> brokenCases()
{
    return {
        // TagLib reads the frames that are there and looks for audio after
        // the 100 MB it was promised: none.
        {"huge declared size", "huge.mp3", writeId3v2HugeDeclaredSize, true, tagsOf("", "Titolo enorme", "", "", 0, 0),
         0},
        {"frame beyond the file", "beyond.mp3", writeId3v2FrameBeyondFile, true,
         tagsOf("Artista intero", "", "", "", 0, 0), 1},
        // Text of encoding 1 with no byte order mark is dropped, the year and
        // track with it.
        {"UTF-16 without BOM", "nobom.mp3",
         [](const QString &path) { return writeId3v2Utf16WithoutBom(path, kItalian, 3); }, true, FixtureTags(), 3},
        {"invalid UTF-8", "utf8.mp3", [](const QString &path) { return writeId3v2InvalidUtf8(path, 2); }, true,
         tagsOf("Artista", "", "", "", 0, 0), 2},
        {"truncated FLAC", "cut.flac", writeTruncatedFlac, false, FixtureTags(), 0},
        // An empty .mp3 is a valid MPEG file with nothing in it for TagLib;
        // every other kind is no file.
        {"empty mp3", "empty.mp3", writeEmpty, true, FixtureTags(), 0},
        {"empty flac", "empty.flac", writeEmpty, false, FixtureTags(), 0},
        {"empty ogg", "empty.ogg", writeEmpty, false, FixtureTags(), 0},
        {"empty m4a", "empty.m4a", writeEmpty, false, FixtureTags(), 0},
        {"empty wma", "empty.wma", writeEmpty, false, FixtureTags(), 0},
        {"empty no extension", "empty", writeEmpty, false, FixtureTags(), 0},
    };
}

class BrokenFileTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFileTest, TagLibGivesEmptyOrPartialTags)
{
    const BrokenCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(c.fileName));
    ASSERT_TRUE(c.write(path));
    EXPECT_LT(QFileInfo(path).size(), 64 * 1024);
    if (std::string(c.name).starts_with("empty")) {
        EXPECT_EQ(QFileInfo(path).size(), 0);
    }

    TagLib::FileRef ref(path8(path).constData());
    ASSERT_EQ(!ref.isNull(), c.opens);
    if (!c.opens)
        return;
    const TagLib::Tag *tag = ref.tag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(text(tag->artist()), c.expected.artist.toStdString());
    EXPECT_EQ(text(tag->title()), c.expected.title.toStdString());
    EXPECT_EQ(text(tag->album()), c.expected.album.toStdString());
    EXPECT_EQ(text(tag->genre()), c.expected.genre.toStdString());
    EXPECT_EQ(int(tag->year()), c.expected.year);
    EXPECT_EQ(int(tag->track()), c.expected.track);
    ASSERT_NE(ref.audioProperties(), nullptr);
    EXPECT_EQ(ref.audioProperties()->lengthInSeconds(), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenFileTest, ::testing::ValuesIn(brokenCases()), testName<BrokenCase>);

// A writer makes the folders the path needs, and a file that cannot be
// written is reported.
TEST(TaggedFiles, WriterReportsAPathItCannotWrite)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(writeEmpty(blocker));
    EXPECT_FALSE(writeFlac(blocker + QStringLiteral("/under/a/file.flac"), kItalian, 1));
    EXPECT_FALSE(writeMp3Id3v1(dir.path(), kItalian, 1)); // a folder
}

} // namespace
