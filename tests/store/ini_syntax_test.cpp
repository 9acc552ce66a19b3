/*
 * Pins the reading rules of config.ini: how sections, keys, values, line ends and encodings are
 * recognised, how numbered keys are counted and how text becomes an integer or a boolean. Most
 * cases write a file into a temporary archive, open it through openReader() and ask the same
 * questions of the common IniReader interface. They run once on a DirectIni and once on a
 * SnapshotIni, so a rule that holds in just one of them shows up as a failure under that mode's
 * name. Integer parsing is also tested on its own, without a file.
 */
#include "store/DirectIni.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Both access modes read by the same rules, so every reading case runs on both.
enum class Mode {
    Direct,
    Snapshot
};

// The file must be written before this call, because in Snapshot mode its content is read here and
// later changes on disk are not seen.
std::unique_ptr<IniReader> openReader(Mode mode, const TempArchive &archive)
{
    if (mode == Mode::Direct)
        return std::make_unique<DirectIni>(archive.archive());
    return std::make_unique<SnapshotIni>(archive.readConfig());
}

// Used as the first part of test names, so the text must stay free of spaces and punctuation.
std::string modeName(Mode mode)
{
    return mode == Mode::Direct ? "Direct" : "Snapshot";
}

// ---- one key looked up in one file ----

struct LookupCase {
    const char *name;
    QByteArray file;
    const char *section;
    const char *key;
    // An empty string is a different answer from nullopt: the line k= exists and has an empty
    // value.
    std::optional<QString> value; // nullopt: the key does not exist
};

class IniLookup : public ::testing::TestWithParam<std::tuple<Mode, LookupCase>> {};

TEST_P(IniLookup, FindsTheValueByTheSyntaxRules)
{
    const auto &[mode, c] = GetParam();
    TempArchive archive;
    archive.writeConfig(c.file);
    const auto ini = openReader(mode, archive);
    const QString section = QString::fromUtf8(c.section);
    const QString key = QString::fromUtf8(c.key);

    EXPECT_EQ(ini->keyExists(section, key), c.value.has_value());
    // No file in the table contains this default, so getting it back can only mean that the key
    // was not found.
    EXPECT_EQ(ini->readString(section, key, QStringLiteral("<default>")),
              c.value.value_or(QStringLiteral("<default>")));
}

// A line is split at its first equals sign and neither side is trimmed: k= v = w gives k the value
// " v = w ", and "k =v" has the key "k ". A header must begin with [ and end with ], so "[A] "
// opens no section and its k=v is lost, while [k=v] is a header and not a key. Case is ignored for
// ASCII letters only, which keeps the two accented letters apart. Where a key or section is
// repeated, the first matching line wins, also across blocks.
const LookupCase kLookups[] = {
    {"Plain", "[A]\r\nk=v\r\n", "A", "k", "v"},
    {"ValueKeptUnchanged", "[A]\r\nk= v = w \r\n", "A", "k", " v = w "},
    {"KeyNotTrimmed", "[A]\r\nk =v\r\n", "A", "k", std::nullopt},
    {"KeyWithItsSpaces", "[A]\r\nk =v\r\n", "A", "k ", "v"},
    {"EmptyValueExists", "[A]\r\nk=\r\n", "A", "k", ""},
    {"EmptyKey", "[A]\r\n=v\r\n", "A", "", "v"},
    {"FirstOccurrenceWins", "[A]\r\nk=1\r\nK=2\r\nk=3\r\n", "A", "k", "1"},
    {"SectionNameCaseIgnored", "[estensioni]\r\nest1=*.mp3\r\n", "ESTENSIONI", "est1", "*.mp3"},
    {"KeyCaseIgnored", "[STATISTICHE]\r\nLoadpref=1\r\n", "STATISTICHE", "LoadPref", "1"},
    {"KeyInCapitals", "[STATISTICHE]\r\nLoadpref=1\r\n", "statistiche", "LOADPREF", "1"},
    {"OnlyAsciiCaseIgnored", "[A]\r\n\xc3\x80=1\r\n", "A", "\xc3\xa0", std::nullopt},
    {"NonAsciiKeyExact", "[A]\r\n\xc3\x80=1\r\n", "A", "\xc3\x80", "1"},
    {"BeforeFirstSectionIgnored", "k=v\r\n[A]\r\n", "A", "k", std::nullopt},
    {"CommentIgnored", "[A]\r\n;k=v\r\n", "A", "k", std::nullopt},
    {"CommentDoesNotEndSection", "[A]\r\n;note\r\nk=v\r\n", "A", "k", "v"},
    {"LineWithoutEqualsSkipped", "[A]\r\njunk\r\nk=v\r\n", "A", "k", "v"},
    {"LineWithoutEqualsIsNoKey", "[A]\r\njunk\r\n", "A", "junk", std::nullopt},
    {"KeyOfAnotherSection", "[A]\r\nk=v\r\n[B]\r\n", "B", "k", std::nullopt},
    {"MissingSection", "[A]\r\nk=v\r\n", "C", "k", std::nullopt},
    {"SectionRepeatedLaterBlock", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n", "A", "z", "3"},
    {"SectionRepeatedFirstKeyWins", "[A]\r\nk=1\r\n[B]\r\n[A]\r\nk=2\r\n", "A", "k", "1"},
    {"HeaderMustEndWithBracket", "[A] \r\nk=v\r\n", "A", "k", std::nullopt},
    {"HeaderLineWithEquals", "[A]\r\n[k=v]\r\n", "A", "[k", std::nullopt},
    {"EmptySectionName", "[]\r\nk=v\r\n", "", "k", "v"},
    {"LoneLfAndCr", "[A]\nx=1\ry=2\n", "A", "y", "2"},
    {"FirstRunSeparators", "[A]\r\n\r\r\nk=v\r\n", "A", "k", "v"},
    {"LastLineWithoutEnd", "[A]\r\nk=v", "A", "k", "v"},
    {"NulEndsTheText", literalBytes("[A]\r\nx=1\r\n\0k=v\r\n"), "A", "k", std::nullopt},
    {"BeforeNulRead", literalBytes("[A]\r\nx=1\0\r\n"), "A", "x", "1"},
    {"BinaryBytesElsewhere", "[A]\r\n\x01\x02\xff\xfe=\x80\r\nk=v\r\n", "A", "k", "v"},
    {"Windows1252Value", "[TITOLI-CD]\r\ncd1=Caff\xe8\r\n", "TITOLI-CD", "cd1", QString::fromUtf8("Caff\xc3\xa8")},
    {"Utf8Value", "[TITOLI-CD]\r\ncd1=Caff\xc3\xa8\r\n", "TITOLI-CD", "cd1", QString::fromUtf8("Caff\xc3\xa8")},
    {"EmptyFile", "", "A", "k", std::nullopt},
};

// Crosses both modes with all the rows above, so a new row is tested twice, under names such as
// Direct_Plain and Snapshot_Plain.
INSTANTIATE_TEST_SUITE_P(Syntax, IniLookup,
                         ::testing::Combine(::testing::Values(Mode::Direct, Mode::Snapshot),
                                            ::testing::ValuesIn(kLookups)),
                         [](const auto &info) {
    return modeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
});

// ---- whole-file reads ----

class IniReading : public ::testing::TestWithParam<Mode> {
protected:
    // Writes first and opens second, the order that Snapshot mode needs to see the text.
    std::unique_ptr<IniReader> open(const QByteArray &file)
    {
        archive_.writeConfig(file);
        return openReader(GetParam(), archive_);
    }
    TempArchive archive_;
};

TEST_P(IniReading, KeysAndEntriesInFileOrderFirstOccurrenceOnly)
{
    // The section comes in two blocks with another one between them, and cd3 is repeated as CD3,
    // so merging, order and repeats are tested together.
    const auto ini = open("[ESCLUDI-CD]\r\ncd3=Tre\r\n;cd9=no\r\ncd1=\r\nnoequals\r\nCD3=again\r\n"
                          "[X]\r\ncd5=other\r\n[escludi-cd]\r\ncd2=Due\r\n");
    EXPECT_THAT(ini->keys(QStringLiteral("ESCLUDI-CD")), ElementsAre("cd3", "cd1", "cd2"));
    // CD3=again is dropped because cd3 came first, the comment and the line without an equals sign
    // are no entries, and cd2 joins from the later block. cd1 is listed although its value is
    // empty.
    EXPECT_THAT(ini->entries(QStringLiteral("ESCLUDI-CD")), ElementsAre("cd3=Tre", "cd1=", "cd2=Due"));
    EXPECT_THAT(ini->keys(QStringLiteral("MISSING")), IsEmpty());
}

TEST_P(IniReading, SectionExistsEvenWhenEmpty)
{
    // The first line stands before any section and is ignored; [TITOLI-CD] is followed by nothing
    // but a separator, so it must exist and yet have no keys.
    const auto ini = open("\\\\warning\r\n[TITOLI-CD]\r\n\r\r\n[ESCLUDI-CD]\r\n");
    EXPECT_TRUE(ini->sectionExists(QStringLiteral("titoli-cd")));
    EXPECT_TRUE(ini->sectionExists(QStringLiteral("ESCLUDI-CD")));
    EXPECT_FALSE(ini->sectionExists(QStringLiteral("OPZIONI")));
    EXPECT_THAT(ini->keys(QStringLiteral("TITOLI-CD")), IsEmpty());
}

TEST_P(IniReading, VeryLongLinesAreReadWhole)
{
    const QByteArray longValue(100 * 1024, 'x');
    const QByteArray longJunk(100 * 1024, '\x01');
    // The long junk line has no equals sign and must be skipped as one line. Reading k behind both
    // long lines shows that the reader finds its place again after them.
    const auto ini = open("[A]\r\n" + longJunk + "\r\nlong=" + longValue + "\r\nk=v\r\n");
    EXPECT_EQ(ini->readString(QStringLiteral("A"), QStringLiteral("long"), {}), QString::fromLatin1(longValue));
    EXPECT_EQ(ini->readString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("v"));
}

TEST_P(IniReading, MissingFileReadsAsEmpty)
{
    // Calls openReader directly because open() would create the file that has to be missing here.
    const auto ini = openReader(GetParam(), archive_);
    EXPECT_FALSE(ini->sectionExists(QStringLiteral("ESTENSIONI")));
    EXPECT_EQ(ini->readString(QStringLiteral("OPZIONI"), QStringLiteral("CopyToFolder"), QStringLiteral("C:\\")),
              QStringLiteral("C:\\"));
    EXPECT_EQ(ini->countNumbered(QStringLiteral("ESTENSIONI"), QStringLiteral("est")), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, IniReading, ::testing::Values(Mode::Direct, Mode::Snapshot),
                         [](const auto &info) { return modeName(info.param); });

// ---- numbered keys ----

struct CountCase {
    const char *name;
    QByteArray file;
    const char *section;
    const char *prefix;
    int count;
};

class IniCountNumbered : public ::testing::TestWithParam<std::tuple<Mode, CountCase>> {};

TEST_P(IniCountNumbered, CountsWhileTheNextNumberExists)
{
    const auto &[mode, c] = GetParam();
    TempArchive archive;
    archive.writeConfig(c.file);
    const auto ini = openReader(mode, archive);
    // Counting asks for prefix1, prefix2 and so on and stops at the first number that is missing,
    // so the result is also the highest number of the unbroken run.
    EXPECT_EQ(ini->countNumbered(QString::fromUtf8(c.section), QString::fromUtf8(c.prefix)), c.count);
}

// In StopsAtGap est1 and est2 exist and est3 does not, so est4 is not reached and the count is 2.
// Only the existence of a key matters: cd2 with an empty value counts, the order of lines does
// not, and cd01 is not cd1, so that section gives 0.
const CountCase kCounts[] = {
    {"StopsAtGap", "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\nest4=*.ogg\r\n", "ESTENSIONI", "est", 2},
    {"NoFirstKey", "[ESTENSIONI]\r\nest2=*.wma\r\nest3=*.ogg\r\n", "ESTENSIONI", "est", 0},
    {"EmptyValueCounts", "[TITOLI-CD]\r\ncd1=A\r\ncd2=\r\ncd3=C\r\n", "TITOLI-CD", "cd", 3},
    {"AnyOrderAnyCase", "[TITOLI-CD]\r\nCD2=B\r\ncd1=A\r\n", "titoli-cd", "cd", 2},
    {"LeadingZeroIsAnotherKey", "[TITOLI-CD]\r\ncd01=A\r\n", "TITOLI-CD", "cd", 0},
    {"OtherSectionNotCounted", "[TITOLI-CD]\r\ncd1=A\r\n[ESCLUDI-CD]\r\ncd1=A\r\ncd2=B\r\n", "TITOLI-CD", "cd", 1},
    {"CommentedKeyNotCounted", "[TITOLI-PLAYLIST]\r\npl1=A\r\n;pl2=B\r\npl3=C\r\n", "TITOLI-PLAYLIST", "pl", 1},
    {"MissingSection", "[A]\r\n", "TITOLI-CD", "cd", 0},
};

INSTANTIATE_TEST_SUITE_P(Numbered, IniCountNumbered,
                         ::testing::Combine(::testing::Values(Mode::Direct, Mode::Snapshot),
                                            ::testing::ValuesIn(kCounts)),
                         [](const auto &info) {
    return modeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
});

// ---- integers and booleans ----

struct IntegerCase {
    const char *text;
    // Holds nullopt where the text is no integer, which keeps a failed parse apart from a real 0.
    std::optional<int> value;
};

class IniIntegerParse : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniIntegerParse, ReadsDecimalAndHex)
{
    // The whole text has to be a number; there is no partial result, so 12a gives nothing and not
    // 12.
    EXPECT_EQ(parseIniInteger(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Hexadecimal is marked by 0x or $, and a sign after the $ is refused, as are spaces and a prefix
// without digits. Values outside the range of a 32-bit int give nothing instead of wrapping:
// 2147483647 is accepted and 2147483648 is not. The smallest int is written as a subtraction
// because 2147483648 itself does not fit an int. The texts cannot serve as test names, so the
// index does, and a case put in the middle renumbers those behind it.
INSTANTIATE_TEST_SUITE_P(
    Values, IniIntegerParse,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"42", 42}, IntegerCase{"-7", -7}, IntegerCase{"+5", 5},
                      IntegerCase{"007", 7}, IntegerCase{"0x1F", 31}, IntegerCase{"0xff", 255}, IntegerCase{"$FF", 255},
                      IntegerCase{"$10", 16}, IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"99999999999999999999", std::nullopt}, IntegerCase{"", std::nullopt},
                      IntegerCase{"abc", std::nullopt}, IntegerCase{"12a", std::nullopt},
                      IntegerCase{" 5", std::nullopt}, IntegerCase{"5 ", std::nullopt},
                      IntegerCase{"1.5", std::nullopt}, IntegerCase{"-", std::nullopt}, IntegerCase{"0x", std::nullopt},
                      IntegerCase{"$", std::nullopt}, IntegerCase{"0xG", std::nullopt},
                      IntegerCase{"$-1", std::nullopt},
                      IntegerCase{"\xd9\xa3", std::nullopt} /* Arabic-Indic three: not an ASCII digit */),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// Takes over open() and the archive, but as a suite of its own it needs its own instantiation
// below; the one of IniReading does not cover it.
class IniTypedReads : public IniReading {};

TEST_P(IniTypedReads, IntegersAndBooleansFallBackToTheDefault)
{
    // Each key is named after the kind of text it holds; "missing" is left out on purpose, to be
    // asked for below.
    const auto ini = open("[S]\r\ndec=12\r\nhex=0x10\r\ndollar=$a\r\nword=abc\r\nempty=\r\n"
                          "one=1\r\nzero=0\r\ntwo=2\r\nminus=-1\r\nyes=yes\r\nhexzero=0x0\r\n");
    const QString s = QStringLiteral("S");
    // The default differs from the stored number in the first three reads, so they pass only if
    // the text was really parsed.
    EXPECT_EQ(ini->readInteger(s, QStringLiteral("dec"), -1), 12);
    EXPECT_EQ(ini->readInteger(s, QStringLiteral("hex"), -1), 16);
    EXPECT_EQ(ini->readInteger(s, QStringLiteral("dollar"), -1), 10);
    EXPECT_EQ(ini->readInteger(s, QStringLiteral("word"), -1), -1);
    // The key exists but its empty text is no integer, so the default applies just as for an
    // absent key.
    EXPECT_EQ(ini->readInteger(s, QStringLiteral("empty"), -1), -1);
    EXPECT_EQ(ini->readInteger(s, QStringLiteral("missing"), 4), 4);

    // A boolean is read as an integer, and any number but 0 is true, so 2 and -1 count as true and
    // 0x0 as false. In these five reads the default is the opposite of the expected answer.
    EXPECT_TRUE(ini->readBool(s, QStringLiteral("one"), false));
    EXPECT_FALSE(ini->readBool(s, QStringLiteral("zero"), true));
    EXPECT_TRUE(ini->readBool(s, QStringLiteral("two"), false));
    EXPECT_TRUE(ini->readBool(s, QStringLiteral("minus"), false));
    EXPECT_FALSE(ini->readBool(s, QStringLiteral("hexzero"), true));
    // The word yes is not a number and has no meaning of its own: asked with both defaults, it
    // returns each of them in turn.
    EXPECT_TRUE(ini->readBool(s, QStringLiteral("yes"), true));
    EXPECT_FALSE(ini->readBool(s, QStringLiteral("yes"), false));
    EXPECT_TRUE(ini->readBool(s, QStringLiteral("empty"), true));
    EXPECT_TRUE(ini->readBool(s, QStringLiteral("missing"), true));
    EXPECT_FALSE(ini->readBool(s, QStringLiteral("missing"), false));
}

// Runs the typed reads in both modes, since the conversion has to work on whatever text either
// reader finds.
INSTANTIATE_TEST_SUITE_P(Modes, IniTypedReads, ::testing::Values(Mode::Direct, Mode::Snapshot),
                         [](const auto &info) { return modeName(info.param); });

} // namespace
