/*
 * Checks how the bytes of a playlist become the lines of a list file, with no archive or disk
 * involved. The path selects the .m3u rule, the .b4s rule, both or neither; the chosen rules pick
 * lines out of the bytes, and listFileBytes joins them into the stored form. The .m3u rule can
 * refuse its input with an exception, while the .b4s rule gives an empty result when it finds no
 * entry.
 */
#include "importers/NewCollection.h"
#include "importers/PlaylistImport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QList>

using importers::ImportRefused;
using importers::PlaylistLines;

namespace {

// The bytes are a QByteArray because a case can hold a NUL byte. Such a case must give its length,
// since a plain literal would be cut at the NUL.
struct RuleCase {
    const char *name;
    QByteArray bytes;
    QList<QByteArray> lines;
};

// Copies each line out of its view, so the results can be compared with plain byte arrays. The
// bytes passed to the rule must still exist when this runs.
QList<QByteArray> owned(const PlaylistLines &lines)
{
    QList<QByteArray> out;
    for (const QByteArrayView line : lines)
        out.append(line.toByteArray());
    return out;
}

// GoogleTest finds this function by the type of its argument and uses it to show a failing
// parameter. Without it the output would be a dump of the object's raw bytes.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

// ---- .m3u ----

class M3uRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(M3uRule, TakesEveryLineButTheInfoLines)
{
    EXPECT_EQ(owned(importers::m3uLines(GetParam().bytes)), GetParam().lines);
}

// 3 + 1048576 + 4 bytes, to show that the length of a line has no small limit.
const QByteArray kLongLine = "C:\\" + QByteArray(1 << 20, 'x') + ".mp3";

// A line is dropped only if it begins exactly with "#EXTINF:", so the one without a colon and the
// one after a blank stay. CR, LF and CR LF each end a line: "c.mp3\r\rd.mp3" has an empty line in
// the middle, but a line end at the very end adds none. The header need only occur somewhere in
// the first line, which is why a byte order mark does no harm. Nothing is decoded, and a NUL byte
// ends the text, leaving "b" as the last line.
INSTANTIATE_TEST_SUITE_P(
    Cases, M3uRule,
    ::testing::Values(RuleCase{"HeaderInfoAndPath",
                               "#EXTM3U\r\n#EXTINF:123,Artista - Brano\r\nC:\\Musica\\brano.mp3\r\n",
                               {"#EXTM3U", "C:\\Musica\\brano.mp3"}},
                      RuleCase{"HeaderAfterOtherText", "xx #EXTM3U yy\nbrano.mp3", {"xx #EXTM3U yy", "brano.mp3"}},
                      RuleCase{"InfoWithoutColonOrIndentedIsTaken",
                               "#EXTM3U\n#EXTINF\n #EXTINF:1,x\n#EXTINF:1,y\n",
                               {"#EXTM3U", "#EXTINF", " #EXTINF:1,x"}},
                      RuleCase{"BlankLinesCommentsUrlsAndRelativePathsAreTaken",
                               "#EXTM3U\r\n\r\n# commento\r\nhttp://radio/x\r\n..\\su.mp3\r\n",
                               {"#EXTM3U", "", "# commento", "http://radio/x", "..\\su.mp3"}},
                      RuleCase{"CrOnlyAndMixedLineEnds",
                               "#EXTM3U\ra.mp3\r\nb.mp3\nc.mp3\r\rd.mp3",
                               {"#EXTM3U", "a.mp3", "b.mp3", "c.mp3", "", "d.mp3"}},
                      RuleCase{"ByteOrderMarkStaysOnTheFirstLine",
                               "\xEF\xBB\xBF#EXTM3U\r\na.mp3\r\n",
                               {"\xEF\xBB\xBF#EXTM3U", "a.mp3"}},
                      RuleCase{"Windows1252AndInvalidUtf8KeptByteForByte",
                               "#EXTM3U\r\nC:\\Citt\xE0.mp3\r\n\xC3\x28.mp3\r\n",
                               {"#EXTM3U", "C:\\Citt\xE0.mp3", "\xC3\x28.mp3"}},
                      RuleCase{"NulByteEndsTheText",
                               QByteArray("#EXTM3U\r\na.mp3\r\nb\0c.mp3\r\nd.mp3\r\n", 30),
                               {"#EXTM3U", "a.mp3", "b"}},
                      RuleCase{"OneMegabyteLine", "#EXTM3U\n" + kLongLine + "\n", {"#EXTM3U", kLongLine}}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase {
    const char *name;
    QByteArray bytes;
    QString message;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class M3uRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(M3uRefused, RefusesWithTheErrorBoxText)
{
    // The exact text matters, so the exception is caught and its message compared. An exception of
    // another type would not be caught here and would fail the test.
    try {
        importers::m3uLines(GetParam().bytes);
        FAIL() << "not refused";
    } catch (const ImportRefused &refused) {
        EXPECT_EQ(refused.message(), GetParam().message);
    }
}

const QString kWrongFormat = QStringLiteral("Formato del file *.m3u errato.");

// Two messages have to be told apart. The header is case-sensitive and must be in the first line,
// so a blank line before it already makes the format wrong. A NUL as the first byte leaves no text
// at all, so that file is reported as empty although it has 10 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, M3uRefused,
    ::testing::Values(RefusedCase{"PlainListWithoutHeader", "C:\\a.mp3\r\nC:\\b.mp3\r\n", kWrongFormat},
                      RefusedCase{"HeaderInLowerCase", "#extm3u\r\na.mp3\r\n", kWrongFormat},
                      RefusedCase{"HeaderOnTheSecondLine", "\r\n#EXTM3U\r\n", kWrongFormat},
                      RefusedCase{"NulBeforeTheHeader", QByteArray("\0#EXTM3U\r\n", 10),
                                  QStringLiteral("Il file della playlist è vuoto.")},
                      RefusedCase{"EmptyFile", "", QStringLiteral("Il file della playlist è vuoto.")}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- .b4s ----

class B4sRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(B4sRule, TakesThePathOfEachSongEntry)
{
    EXPECT_EQ(owned(importers::b4sLines(GetParam().bytes)), GetParam().lines);
}

// The second path holds "%20", which must come out unchanged: paths are not URL-decoded.
const QByteArray kB4sFile = "<?xml version=\"1.0\" encoding='UTF-8' standalone=\"yes\"?>\r\n"
                            "<WinampXML>\r\n"
                            "<playlist num_entries=\"2\" label=\"Estate\">\r\n"
                            "    <entry Playstring=\"file:C:\\Musica\\uno.mp3\">\r\n"
                            "        <Name>Uno</Name>\r\n"
                            "        <Length>200000</Length>\r\n"
                            "    </entry>\r\n"
                            "    <entry Playstring=\"file:D:\\due%20tre.ogg\">\r\n"
                            "    </entry>\r\n"
                            "</playlist>\r\n"
                            "</WinampXML>\r\n";

// An entry is recognised by its exact beginning: four blanks, then <entry Playstring="file: in
// this spelling. A tab, three or five blanks, "http:" or a small p all make it no entry. The path
// runs to the next quote, or to the end of the line if there is none. An empty path still gives a
// line, and an empty file gives no lines instead of the refusal an .m3u gets.
INSTANTIATE_TEST_SUITE_P(
    Cases, B4sRule,
    ::testing::Values(RuleCase{"WholeFile", kB4sFile, {"C:\\Musica\\uno.mp3", "D:\\due%20tre.ogg"}},
                      RuleCase{"NoClosingQuoteTakesTheRestOfTheLine",
                               "    <entry Playstring=\"file:C:\\a b.mp3\r\n",
                               {"C:\\a b.mp3"}},
                      RuleCase{"OtherIndentationIsNoEntry",
                               "\t<entry Playstring=\"file:a.mp3\">\n   <entry Playstring=\"file:b.mp3\">\n"
                               "     <entry Playstring=\"file:c.mp3\">\n    <entry Playstring=\"http:d.mp3\">\n"
                               "    <entry playstring=\"file:e.mp3\">\n",
                               {}},
                      RuleCase{"EmptyPathAndCrOnly",
                               "    <entry Playstring=\"file:\">\r    <entry Playstring=\"file:x\"\r",
                               {"", "x"}},
                      RuleCase{"EmptyFile", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Which rules a path selects ----

struct PathCase {
    const char *path;
    // The two flags are independent, so a path can set both or neither.
    bool m3u;
    bool b4s;
};

TEST(PlaylistRules, ChosenByTheMarksAnywhereInTheLowerCasedPath)
{
    // The mark is searched for in the whole path, not just at its end. So "estate.m3u8" counts as
    // .m3u, and a folder called "Vecchie.m3u" turns on the .m3u rule for the .b4s file inside it.
    const PathCase cases[] = {
        {"C:\\Liste\\estate.m3u", true, false},  {"C:\\Liste\\ESTATE.M3U", true, false},
        {"C:\\Liste\\estate.B4S", false, true},  {"C:\\Vecchie.m3u\\estate.b4s", true, true},
        {"C:\\Liste\\estate.m3u8", true, false}, {"C:\\Liste\\estate.txt", false, false},
        {"C:\\Liste\\estate.pls", false, false},
    };
    for (const PathCase &c : cases) {
        const importers::PlaylistRules rules = importers::playlistRules(QString::fromUtf8(c.path));
        EXPECT_EQ(rules.m3u, c.m3u) << c.path;
        EXPECT_EQ(rules.b4s, c.b4s) << c.path;
    }
}

TEST(PlaylistRules, BothMarksTakeTheM3uLinesThenTheB4sPaths)
{
    // The entry line is taken twice: whole by the .m3u rule, which sees just another line, and as
    // "a.mp3" by the .b4s rule. The header is needed because the .m3u rule would refuse the text
    // without it.
    const QByteArray bytes = "#EXTM3U\r\n    <entry Playstring=\"file:a.mp3\">\r\n#EXTINF:1,x\r\nb.mp3\r\n";
    EXPECT_THAT(owned(importers::playlistLines(bytes, {true, true})),
                ::testing::ElementsAre("#EXTM3U", "    <entry Playstring=\"file:a.mp3\">", "b.mp3", "a.mp3"));
    // With neither rule the bytes are not judged at all, so the outcome is an empty list and no
    // refusal.
    EXPECT_TRUE(importers::playlistLines(bytes, {false, false}).empty());
}

TEST(PlaylistRules, ListFileBytesEndEveryLineWithCrLf)
{
    // Has LF line ends, an empty line and a last line without an end. The result must end all
    // three with CR LF, the empty one included.
    const QByteArray bytes = "#EXTM3U\n\nx.mp3";
    const RawBuffer<char> list = importers::listFileBytes(importers::m3uLines(bytes));
    EXPECT_EQ(QByteArrayView(list.data(), qsizetype(list.size())), "#EXTM3U\r\n\r\nx.mp3\r\n");
    // No lines give no bytes, not a lone line end, so an import without songs makes a file of
    // length zero.
    EXPECT_TRUE(importers::listFileBytes({}).empty());
}

} // namespace
