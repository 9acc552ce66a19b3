/*
 * Checks what DirectIni does to config.ini, mostly by comparing the whole file byte for byte after
 * a single write or delete. The fixture holds a temporary archive and hands out readers and
 * writers on it, while the splice table gives each case an archive of its own. A write finds the
 * section and key by name, changes or adds one line and leaves the other bytes alone, odd line
 * ends and binary data included. Later tests read values back through the same object, then put a
 * folder, a FIFO, a missing file or a size limit in the way to see which calls throw FileError.
 */
#include "store/ArchiveSetup.h"
#include "store/FileError.h"
#include "store/DirectIni.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempArchive.h"

#include <QFileInfo>
#include <gmock/gmock.h>

namespace {

class DirectIniTest : public ::testing::Test {
protected:
    // Each call builds a new DirectIni on the same archive, so nothing one object might remember
    // can help the next one.
    DirectIni ini() const { return DirectIni(archive_.archive()); }
    TempArchive archive_;
};

// ---- writes on the first-run file ----

TEST_F(DirectIniTest, ChangedValueKeepsEveryOtherByteOfTheFirstRunFile)
{
    archive_.writeConfig(archive::firstRunConfig());
    // The writer stores a boolean as a digit, so true turns the line into IsList=1.
    ini().writeBool(QStringLiteral("TITOLO-FILE"), QStringLiteral("IsList"), true);
    // The expected file is spelled out rather than derived from firstRunConfig(), so this test
    // also pins the first-run text itself. The separators must stay \r\r\n and the warning line
    // must stay on top; a commit of a SnapshotIni changes both.
    EXPECT_EQ(archive_.config(),
              QByteArray("\\\\NON MODIFICARE O CANCELLARE QUESTO FILE IN ALCUN MODO.\r\n"
                         "[ESTENSIONI]\r\n"
                         "est1=*.mp3\r\n"
                         "est2=*.wma\r\n"
                         "est3=*.ogg\r\n"
                         "\r\r\n"
                         "[TITOLI-PLAYLIST]\r\n"
                         "\r\r\n"
                         "[TITOLI-CD]\r\n"
                         "\r\r\n"
                         "[TITOLO-FILE]\r\n"
                         "IsList=1\r\n"
                         "\r\r\n"
                         "[ESCLUDI-CD]\r\n"
                         "\r\r\n"
                         "[ESCLUDI-PLAYLIST]\r\n"));
}

TEST_F(DirectIniTest, NewKeyGoesAfterTheLastEntryOfItsSection)
{
    archive_.writeConfig(archive::firstRunConfig());
    // The section is given in lower case although the file has [ESTENSIONI]; a lookup that minded
    // case would add a second section at the end instead.
    ini().writeString(QStringLiteral("estensioni"), QStringLiteral("est4"), QStringLiteral("*.flac"));
    QByteArray expected = archive::firstRunConfig();
    // The new line belongs directly behind est3, before the \r\r\n separator; placed after the
    // separator it would look like part of the next section's spacing.
    expected.replace("est3=*.ogg\r\n", "est3=*.ogg\r\nest4=*.flac\r\n");
    EXPECT_EQ(archive_.config(), expected);
}

TEST_F(DirectIniTest, NewKeyOfAnEmptySectionGoesAfterItsHeader)
{
    archive_.writeConfig(archive::firstRunConfig());
    ini().writeString(QStringLiteral("ESCLUDI-CD"), QStringLiteral("cd1"), QStringLiteral("Rock"));
    QByteArray expected = archive::firstRunConfig();
    // With no entry to follow, the header line itself is the anchor, and the separator after it
    // moves down behind the new key.
    expected.replace("[ESCLUDI-CD]\r\n", "[ESCLUDI-CD]\r\ncd1=Rock\r\n");
    EXPECT_EQ(archive_.config(), expected);
}

TEST_F(DirectIniTest, NewSectionGoesAtTheEnd)
{
    archive_.writeConfig(archive::firstRunConfig());
    ini().writeString(QStringLiteral("STATISTICHE"), QStringLiteral("Loadpref"), QStringLiteral("1"));
    // No empty line is put before the new header or after its key, unlike in a committed snapshot,
    // where each section ends with one.
    EXPECT_EQ(archive_.config(), archive::firstRunConfig() + "[STATISTICHE]\r\nLoadpref=1\r\n");
}

TEST_F(DirectIniTest, DeleteRemovesOnlyTheKeysLine)
{
    archive_.writeConfig(archive::firstRunConfig());
    // EST2 must match est2, since key names ignore ASCII case for deletes as they do for reads.
    ini().deleteKey(QStringLiteral("ESTENSIONI"), QStringLiteral("EST2"));
    QByteArray expected = archive::firstRunConfig();
    expected.replace("est2=*.wma\r\n", "");
    EXPECT_EQ(archive_.config(), expected);
}

// ---- splicing rules ----

struct SpliceCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    // A QByteArray built from a plain C string stops at the first NUL, so cases with a NUL inside
    // pass their text through literalBytes.
    QByteArray before;
    const char *section;
    const char *key;
    // An empty string is not a delete: it writes the key with nothing after the equals sign, as in
    // ReplaceWithEmptyValue.
    const char *value; // nullptr: delete the key
    QByteArray after;
};

class DirectIniSplice : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(DirectIniSplice, ChangesOnlyTheLineConcerned)
{
    const SpliceCase &c = GetParam();
    TempArchive archive;
    archive.writeConfig(c.before);
    DirectIni ini(archive.archive());
    // Tests the pointer and not the text, which keeps the empty value on the writing path.
    if (c.value)
        ini.writeString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
    else
        ini.deleteKey(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
    EXPECT_EQ(archive.config(), c.after);
}

// A replaced line keeps its own line end, even none at all, but an added line ends in \r\n
// whatever its neighbours use: [A]\nk=v\n;c\r gains j=w\r\n after k=v\n. If the line before it has
// no end, it gets \r\n first, so k=v becomes k=v\r\nj=w\r\n; a lone \r already counts as an end. A
// NUL closes the text, so new lines go before it and the bytes behind it stay. Replacing touches
// the first occurrence of a key, deleting takes them all.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectIniSplice,
    ::testing::Values(
        SpliceCase{"ReplaceKeepsTheFilesKeySpelling", "[A]\r\nLoadpref=0\r\n", "a", "LOADPREF", "1",
                   "[A]\r\nLoadpref=1\r\n"},
        SpliceCase{"ReplaceKeepsLineEnd", "[A]\nk=old\rj=x\n", "A", "k", "new", "[A]\nk=new\rj=x\n"},
        SpliceCase{"ReplaceLastLineWithoutEnd", "[A]\r\nk=old", "A", "k", "new", "[A]\r\nk=new"},
        SpliceCase{"ReplaceFirstOccurrenceOnly", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nk=2\r\n"},
        SpliceCase{"ReplaceInRepeatedSection", "[A]\r\n[B]\r\n[A]\r\nk=1\r\n", "A", "k", "2",
                   "[A]\r\n[B]\r\n[A]\r\nk=2\r\n"},
        SpliceCase{"ReplaceWithEmptyValue", "[A]\r\nk=v\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
        SpliceCase{"InsertAfterLastEntryNotAfterOtherLines", "[A]\r\nk=v\r\n; note\r\njunk\r\n\r\n[B]\r\n", "A", "j",
                   "w", "[A]\r\nk=v\r\nj=w\r\n; note\r\njunk\r\n\r\n[B]\r\n"},
        SpliceCase{"InsertAfterLastEntryOfLaterBlock", "[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=2\r\n[C]\r\n", "A", "z", "3",
                   "[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=2\r\nz=3\r\n[C]\r\n"},
        SpliceCase{"InsertKeepsOtherLineEnds", "[A]\nk=v\n;c\r[B]\r\n", "A", "j", "w", "[A]\nk=v\nj=w\r\n;c\r[B]\r\n"},
        SpliceCase{"InsertAfterLastLineWithoutEnd", "[A]\r\nk=v", "A", "j", "w", "[A]\r\nk=v\r\nj=w\r\n"},
        SpliceCase{"InsertAfterHeaderWithoutEnd", "[A]", "A", "j", "w", "[A]\r\nj=w\r\n"},
        SpliceCase{"NewSectionAfterLastLineWithoutEnd", "[A]\r\nk=v", "B", "x", "1", "[A]\r\nk=v\r\n[B]\r\nx=1\r\n"},
        SpliceCase{"NewSectionAfterLoneCr", "[A]\r\nk=v\r", "B", "x", "1", "[A]\r\nk=v\r[B]\r\nx=1\r\n"},
        SpliceCase{"NewSectionInEmptyFile", "", "B", "x", "1", "[B]\r\nx=1\r\n"},
        SpliceCase{"WarningLineKept", "\\\\warning\r\n", "B", "x", "1", "\\\\warning\r\n[B]\r\nx=1\r\n"},
        SpliceCase{"NewSectionGoesBeforeNul", literalBytes("[A]\r\nk=v\r\n\0junk\r\n"), "B", "x", "1",
                   literalBytes("[A]\r\nk=v\r\n[B]\r\nx=1\r\n\0junk\r\n")},
        SpliceCase{"NewSectionAfterUnendedLineBeforeNul", literalBytes("[A]\r\nk=v\0junk"), "B", "x", "1",
                   literalBytes("[A]\r\nk=v\r\n[B]\r\nx=1\r\n\0junk")},
        SpliceCase{"ReplaceBeforeNulKeepsTail", literalBytes("[A]\r\nk=v\r\n\0[A]\r\nk=z"), "A", "k", "w",
                   literalBytes("[A]\r\nk=w\r\n\0[A]\r\nk=z")},
        SpliceCase{"BinaryLinesKept", "[A]\r\n\x01\xff\xfe\r\nk=\x80\x81\r\n", "A", "j", "w",
                   "[A]\r\n\x01\xff\xfe\r\nk=\x80\x81\r\nj=w\r\n"},
        SpliceCase{"Utf8Written", "[A]\r\n", "A", "cd1", "Caff\xc3\xa8", "[A]\r\ncd1=Caff\xc3\xa8\r\n"},
        SpliceCase{"DeleteEveryOccurrence", "[A]\r\nk=1\r\nj=2\r\nK=3\r\n[B]\r\nk=4\r\n", "A", "k", nullptr,
                   "[A]\r\nj=2\r\n[B]\r\nk=4\r\n"},
        SpliceCase{"DeleteLastLineWithoutEnd", "[A]\r\nj=2\r\nk=1", "A", "k", nullptr, "[A]\r\nj=2\r\n"},
        SpliceCase{"DeleteMissingKeyChangesNothing", "[A]\rj=2", "A", "k", nullptr, "[A]\rj=2"},
        SpliceCase{"DeleteInMissingSectionChangesNothing", "[A]\r\nk=1\r\n", "B", "k", nullptr, "[A]\r\nk=1\r\n"},
        SpliceCase{"DeleteIgnoresCommentedKey", "[A]\r\n;k=1\r\nk=2\r\n", "A", "k", nullptr, "[A]\r\n;k=1\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- values read back ----

TEST_F(DirectIniTest, ReadsSeeTheFileAsItIsNow)
{
    archive_.writeConfig("[A]\r\nk=1\r\n");
    // One object serves both reads, so the second expectation fails if the text of the first read
    // is kept and used again.
    const DirectIni reader = ini();
    EXPECT_EQ(reader.readString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("1"));
    archive_.writeConfig("[A]\r\nk=2\r\n");
    EXPECT_EQ(reader.readString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("2"));
}

TEST_F(DirectIniTest, WrittenValuesReadBack)
{
    // There is no config.ini yet: the first write creates the file and the section, and the next
    // two each land behind the last entry, which gives the order checked below.
    DirectIni writer = ini();
    writer.writeInteger(QStringLiteral("STATISTICHE"), QStringLiteral("Tipo"), -3);
    writer.writeBool(QStringLiteral("STATISTICHE"), QStringLiteral("Loadpref"), false);
    writer.writeString(QStringLiteral("STATISTICHE"), QStringLiteral("Sel"), QString::fromUtf8("\xc3\xa8 CD"));
    EXPECT_EQ(archive_.config(), QByteArray("[STATISTICHE]\r\nTipo=-3\r\nLoadpref=0\r\nSel=\xc3\xa8 CD\r\n"));
    // The defaults here and on the next line differ from the stored values, so a failed lookup
    // cannot pass for a successful read.
    EXPECT_EQ(writer.readInteger(QStringLiteral("statistiche"), QStringLiteral("tipo"), 0), -3);
    EXPECT_FALSE(writer.readBool(QStringLiteral("STATISTICHE"), QStringLiteral("LoadPref"), true));
}

TEST_F(DirectIniTest, DeletedKeyNoLongerExists)
{
    // Two lines hold the same key in different case. If only the first went, CD1=B would come to
    // light and the key would still exist.
    archive_.writeConfig("[ESCLUDI-CD]\r\ncd1=A\r\nCD1=B\r\n");
    DirectIni writer = ini();
    writer.deleteKey(QStringLiteral("ESCLUDI-CD"), QStringLiteral("cd1"));
    EXPECT_FALSE(writer.keyExists(QStringLiteral("ESCLUDI-CD"), QStringLiteral("cd1")));
}

TEST_F(DirectIniTest, LongAndBinaryLinesSurviveAWrite)
{
    const QByteArray longLine = "long=" + QByteArray(100 * 1024, 'x');
    // The length is given because the third-last byte region holds a NUL, where a plain C string
    // would end.
    const QByteArray binary("\x01\x02\xff\0\x7f", 5);
    // The line \xfe\xff=\x80 has an equals sign and so counts as an entry. It is the last one
    // before the NUL, which is why k=v is expected right behind it and ahead of the binary tail.
    const QByteArray before = "[A]\r\n" + longLine + "\r\n\xfe\xff=\x80\r\n" + QByteArray(1, '\0') + binary;
    archive_.writeConfig(before);
    DirectIni writer = ini();
    writer.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(archive_.config(), "[A]\r\n" + longLine + "\r\n\xfe\xff=\x80\r\nk=v\r\n" + QByteArray(1, '\0') + binary);
    // The value is plain ASCII, so its length in characters equals its length in bytes; a smaller
    // number would mean that the line was cut while being read.
    EXPECT_EQ(writer.readString(QStringLiteral("A"), QStringLiteral("long"), {}).size(), 100 * 1024);
}

// ---- missing and unusable files ----

TEST_F(DirectIniTest, MissingFileIsCreatedByAWriteOnly)
{
    DirectIni writer = ini();
    EXPECT_FALSE(writer.keyExists(QStringLiteral("A"), QStringLiteral("k")));
    // Deleting from a missing file is no error and must not leave an empty config.ini behind,
    // which the next check confirms before the first real write.
    writer.deleteKey(QStringLiteral("A"), QStringLiteral("k"));
    EXPECT_FALSE(archive_.exists(QStringLiteral("config.ini")));
    writer.writeString(QStringLiteral("TITOLO-FILE"), QStringLiteral("IsList"), QStringLiteral("1"));
    EXPECT_EQ(archive_.config(), QByteArray("[TITOLO-FILE]\r\nIsList=1\r\n"));
}

TEST_F(DirectIniTest, FolderInPlaceOfTheFileReadsAsEmptyAndRefusesWrites)
{
    // The folder takes the very name of config.ini, so the path exists but cannot be opened as a
    // file.
    archive_.makeFolder(QStringLiteral("config.ini"));
    DirectIni folder = ini();
    EXPECT_FALSE(folder.sectionExists(QStringLiteral("A")));
    EXPECT_EQ(folder.readString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("def")),
              QStringLiteral("def"));
    try {
        folder.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
        // Reached only if the write raised nothing. FAIL leaves the test at once, so the folder
        // check at the end is then skipped.
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + archive_.paths().configFile());
    }
    // The refused write must not have removed the folder or put a file in its place.
    EXPECT_TRUE(QFileInfo(archive_.paths().configFile()).isDir());
}

// A FIFO in place of config.ini reads as empty, as any file that cannot be
// read, and a write refuses it; nothing waits for a writer.
TEST_F(DirectIniTest, FifoInPlaceOfTheFileReadsAsEmptyAndRefusesWrites)
{
    const QString path = archive_.paths().configFile();
    // Without the FIFO the rest would test a missing file, where a write succeeds, so the test
    // stops here if it cannot be made.
    ASSERT_TRUE(makeFifo(path));
    // Must exist before the first read: a blocking open of a FIFO for reading waits until someone
    // opens it for writing, and the test would then hang.
    FifoWatch watch(path);
    DirectIni fifo = ini();
    EXPECT_EQ(fifo.readString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    try {
        fifo.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
        // Unlike FAIL this does not leave the test, so the delete and the watch are still checked
        // after a missing error.
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + path);
    }
    // A delete on a missing file passes quietly, but here it must throw, because the path exists
    // and cannot be read.
    EXPECT_THROW(fifo.deleteKey(QStringLiteral("A"), QStringLiteral("k")), FileError);
    EXPECT_FALSE(watch.rescued()) << "a read waited for a writer";
    // Replacing the path by a freshly written file would turn the FIFO into a regular file; the
    // refusal must come before that.
    EXPECT_FALSE(QFileInfo(path).isFile());
}

TEST_F(DirectIniTest, WriteWhereNoFileCanBeCreatedFails)
{
    // The archive's root will be this regular file, and nothing can be created below a path that
    // is not a folder.
    archive_.writeFile(QStringLiteral("somefile"), "x");
    // Declared before the archive built with it, so it is destroyed after that archive.
    SystemHostFiles files;
    Archive nowhere(ArchivePaths(archive_.path(QStringLiteral("somefile"))), files);
    try {
        DirectIni(nowhere).writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
        FAIL() << "no error";
    } catch (const FileError &e) {
        // The error names the lock file and not config.ini: a write fails at the lock before it
        // gets as far as the configuration.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + nowhere.paths().lockFile());
    }
}

TEST_F(DirectIniTest, FailedWriteLeavesTheOldFileIntact)
{
    const QByteArray before = archive::firstRunConfig();
    archive_.writeConfig(before);
    {
        // The limit equals the old size, so the old text would still fit but the new section makes
        // the result too long. It lives in its own block so that it has ended before the file is
        // compared.
        FileSizeLimit limit(rlim_t(before.size()));
        EXPECT_THROW(
            ini().writeString(QStringLiteral("OPZIONI"), QStringLiteral("CopyToFolder"), QStringLiteral("D:\\Musica")),
            FileError);
    }
    // Writing straight into config.ini could leave it cut short or half changed here; the failure
    // must leave all of its old bytes.
    EXPECT_EQ(archive_.config(), before);
}

} // namespace
