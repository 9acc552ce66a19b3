/*
 * Checks the list of file patterns that decides which songs are looked for, both in memory and as
 * saved. Adding and removing change a list passed in by the caller and report the outcome; nothing
 * reaches the archive until writePatterns stores the whole list in config.ini.
 */
#include "importers/Patterns.h"
#include "store/ArchiveSetup.h"
#include "store/FileError.h"
#include "tests/support/TempArchive.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using patterns::Addition;

// One text to add to a list holding "*.mp3" and "*.wma", with the expected answer and the whole
// list afterwards, so that a refusal which still changed the list would fail.
struct AdditionCase {
    QString text;
    Addition outcome;
    QStringList after;
};

class AddPatternTest : public ::testing::TestWithParam<AdditionCase> {};

TEST_P(AddPatternTest, ANewTextBeginningWithStarDotIsAppendedAsTyped)
{
    QStringList list{QStringLiteral("*.mp3"), QStringLiteral("*.wma")};
    EXPECT_EQ(patterns::addPattern(list, GetParam().text), GetParam().outcome) << GetParam().text.toStdString();
    EXPECT_EQ(list, GetParam().after);
}

const QString kMp3 = QStringLiteral("*.mp3");
const QString kWma = QStringLiteral("*.wma");

// The text must start with "*." and nothing more is asked, so "*." alone is added, while a blank
// in front is enough for a refusal. Duplicates are found by exact comparison: "*.MP3" and "*.mp3 "
// both count as new beside "*.mp3". Line breaks become blanks one for one, so CR LF leaves two.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddPatternTest,
    ::testing::Values(AdditionCase{QStringLiteral("*.flac"), Addition::Added, {kMp3, kWma, QStringLiteral("*.flac")}},
                      AdditionCase{QStringLiteral("*.MP3"), Addition::Added, {kMp3, kWma, QStringLiteral("*.MP3")}},
                      AdditionCase{QStringLiteral("*."), Addition::Added, {kMp3, kWma, QStringLiteral("*.")}},
                      AdditionCase{QStringLiteral("*.mp3 "), Addition::Added, {kMp3, kWma, QStringLiteral("*.mp3 ")}},
                      AdditionCase{
                          QStringLiteral("*.wa\r\nv"), Addition::Added, {kMp3, kWma, QStringLiteral("*.wa  v")}},
                      AdditionCase{QStringLiteral("*.mp3"), Addition::AlreadyPresent, {kMp3, kWma}},
                      AdditionCase{QStringLiteral(" *.wav"), Addition::Refused, {kMp3, kWma}},
                      AdditionCase{QStringLiteral("wav"), Addition::Refused, {kMp3, kWma}},
                      AdditionCase{QStringLiteral("*wav"), Addition::Refused, {kMp3, kWma}},
                      AdditionCase{QString(), Addition::Refused, {kMp3, kWma}},
                      // what a cancelled prompt gives
                      AdditionCase{QStringLiteral("(formato: *.tipoestensione)"), Addition::Refused, {kMp3, kWma}}));

TEST(PatternList, RemovesOnlyAnItemThatExists)
{
    QStringList list{kMp3, kWma};
    // An index below zero or equal to the size is answered with false and leaves the list alone.
    EXPECT_FALSE(patterns::removePattern(list, -1));
    EXPECT_FALSE(patterns::removePattern(list, 2));
    EXPECT_TRUE(patterns::removePattern(list, 0));
    EXPECT_EQ(list, QStringList{kWma});
    EXPECT_TRUE(patterns::canApply(list));
    EXPECT_TRUE(patterns::removePattern(list, 0));
    // An empty list may not be applied; one remaining pattern is enough, as the check above shows.
    EXPECT_FALSE(patterns::canApply(list));
}

TEST(PatternList, ApplyRewritesTheWholeSectionRenumberedAtTheEnd)
{
    TempArchive arch;
    arch.writeConfig(archive::firstRunConfig());
    patterns::writePatterns(arch.archive(), {QStringLiteral("*.ogg"), kMp3});
    // The section comes out as the last one, numbered from est1 in list order, and no other est
    // key remains. The other sections keep their content.
    EXPECT_EQ(arch.config(),
              "[TITOLI-PLAYLIST]\r\n\r\n[TITOLI-CD]\r\n\r\n[TITOLO-FILE]\r\nIsList=0\r\n\r\n"
              "[ESCLUDI-CD]\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n[ESTENSIONI]\r\nest1=*.ogg\r\nest2=*.mp3\r\n\r\n");
}

TEST(PatternList, AConfigurationThatCannotBeWrittenRaisesTheFileError)
{
    TempArchive arch;
    // Makes config.ini itself a folder with something in it, so a file of that name cannot be
    // written.
    arch.makeFolder(QStringLiteral("config.ini/x"));
    EXPECT_THROW(patterns::writePatterns(arch.archive(), {kMp3}), FileError);
}

} // namespace
