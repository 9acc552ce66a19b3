/*
 * Checks how disc catalogues exported by other programs are read, and how they are imported into
 * the archive as CDs. The first half hands bytes in memory to readCatalog and compares the volumes
 * it returns, or the ImportRefused it throws, through tables of formats, encodings and bad input.
 * The second half works on a temporary archive: planCatalogImport reads a catalogue from disk and
 * judges its volumes against the CDs already there, then importCatalog writes the accepted ones
 * and notes their new numbers in the same plan. The plan therefore comes first, and its storedAs
 * values are checked only after the import.
 */
#include "importers/CatalogImport.h"
#include "importers/NewCollection.h"
#include "store/TagFile.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QUrl>

#include <zlib.h>

using importers::CatalogFormat;
using importers::CatalogVolume;
using importers::VolumeState;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Matched without regard to case: the tables below expect b.MP3 and DUE.WMA to count as songs.
const QStringList kPatterns = {QStringLiteral("*.mp3"), QStringLiteral("*.wma")};

// A gzip file of these bytes, as CdCat writes its catalogues.
QByteArray gzip(const QByteArray &bytes)
{
    // The braces zero the allocator fields, which zlib reads in deflateInit2; null there selects
    // its own malloc and free.
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own zlib
    // wrapper.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest size the output can reach in a single call, so the one
    // deflate below never runs out of room.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 64, '\0');
    // next_in may be declared without const, hence the cast; deflate only reads the input.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // Z_STREAM_END means the whole stream, trailer included, was written; any other result would
    // leave a file already cut short.
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The spare room must go: the case that chops 40 bytes off the end would otherwise remove
    // padding and leave the gzip data whole.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Without the mark the result is bare code units, since an encoder with a fixed byte order writes
// no mark unless told to.
QByteArray utf16(const QString &text, QStringEncoder::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

// Keeps the low byte of each UTF-16 unit, so U+00E0 (à) becomes E0. This holds for ASCII and
// U+00A0 to U+00FF; a euro sign, U+20AC, would turn into AC, where Windows-1252 has 80.
QByteArray windows1252(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes += char(c.unicode()); // the test's accented letters are the same in Latin-1
    return bytes;
}

// What a volume is, in a line a failing test shows whole.
std::string shown(const CatalogVolume &volume)
{
    // One bracket per entry, as artist, title, album, year, genre, track, seconds. An entry with
    // nothing in it shows as [|||0||0|0], while a volume whose tag list is empty shows no bracket,
    // so the two can be told apart.
    QString tags;
    for (const SongTags &t : volume.tags)
        tags += QStringLiteral("[%1|%2|%3|%4|%5|%6|%7]")
                    .arg(t.artist, t.title, t.album)
                    .arg(t.year)
                    .arg(t.genre)
                    .arg(t.track)
                    .arg(t.seconds);
    return (volume.name + u'=' + QString::fromUtf8(volume.listBytes) + tags).toStdString();
}

// Lets one EXPECT_EQ check the number of volumes, their order and their contents together.
std::vector<std::string> shown(const std::vector<CatalogVolume> &volumes)
{
    std::vector<std::string> lines;
    for (const CatalogVolume &volume : volumes)
        lines.push_back(shown(volume));
    return lines;
}

// ---- The formats ----

struct FormatCase {
    // Printed when the case fails. The test's own name is just the case's index, because gtest
    // accepts only letters, digits and underscores there.
    const char *what;
    CatalogFormat format;
    QByteArray bytes;
    std::vector<std::string> volumes; // name=list bytes[tags]...
};

// Of the four items, two are songs. The folder entry and the jpg must give nothing; "uno" needs
// its EXT added to become uno.mp3, while DUE.WMA already ends in its EXT and must not become
// DUE.WMA.WMA. The bad-input table also cuts this text short, at its first closing ITEM tag and 12
// bytes from its end.
const QByteArray kWhereIsIt = R"(<?xml version="1.0" encoding="UTF-8"?>
<REPORT Title="Archivio">
  <ITEM ItemType="Folder">
    <NAME>Rock</NAME>
    <DISK_NAME>Estate 2004</DISK_NAME>
    <PATH>\</PATH>
  </ITEM>
  <ITEM ItemType="File">
    <NAME>uno</NAME>
    <EXT>mp3</EXT>
    <SIZE>512</SIZE>
    <DISK_NAME>Estate 2004</DISK_NAME>
    <DISK_NUM>1</DISK_NUM>
    <PATH>\Rock\</PATH>
    <DESCRIPTION><![CDATA[a & b]]></DESCRIPTION>
  </ITEM>
  <ITEM ItemType="File">
    <NAME>copertina</NAME>
    <EXT>jpg</EXT>
    <DISK_NAME>Estate 2004</DISK_NAME>
    <PATH>\Rock\</PATH>
  </ITEM>
  <ITEM ItemType="File">
    <NAME>DUE.WMA</NAME>
    <EXT>WMA</EXT>
    <DISK_NAME>Inverno</DISK_NAME>
    <PATH>\</PATH>
  </ITEM>
</REPORT>
)";

// The first volume mixes a tagged song two folders deep, a text file and an untagged song. The
// second has a tag element with nothing useful in it: empty strings, year "Unknown", track 0. That
// must count as no tags at all. The gzip, UTF-16 and archive tests reuse this text, so a change
// here changes their expected values too.
const QByteArray kCdCat = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE HyperCDCatalogFile>
<catalog name="Scatola" owner="io">
 <datafile version="2.1"/>
 <media name="Musica 1" number="1" owner="io" type="CD" time="2004-06-22 12:35:00">
  <comment>primo</comment>
  <directory name="Pop" time="2004-06-22 12:35:00">
   <directory name="Anni 80" time="2004-06-22 12:35:00">
    <file name="tre.mp3" size="1.1 Mb" time="2004-06-22 12:36:00">
     <mp3tag artist="Roxette" title="The Look" album="Look Sharp!" year="1988" tnum="1">commento</mp3tag>
    </file>
   </directory>
   <file name="note.txt" size="1 Kb" time="2004-06-22 12:36:00"/>
  </directory>
  <file name="quattro.mp3" size="3 Mb" time="2004-06-22 12:36:00"/>
 </media>
 <media name="Musica 2" number="2" owner="io" type="DVD" time="2004-06-22 12:35:00">
  <file name="cinque.wma" size="3 Mb" time="2004-06-22 12:36:00">
   <mp3tag artist="" title="" album="" year="Unknown" tnum="0"></mp3tag>
  </file>
 </media>
</catalog>
)";

class CatalogFormats : public ::testing::TestWithParam<FormatCase> {};

// The expected list includes volumes without songs: "DVD1=" must be returned with an empty list,
// not dropped.
TEST_P(CatalogFormats, GiveTheVolumesWithTheirSongsAsACdImportStoresThem)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(shown(importers::readCatalog(c.bytes, c.format, kPatterns)), c.volumes) << c.what;
}

// Paths come out relative to the disc, with backslashes: d:\b.MP3 becomes b.MP3. In the tables the
// header names the columns, and the separator may be a comma, a TAB or a semicolon; a quoted field
// may hold commas, doubled quotes and line breaks. A length of 5:55 becomes 5 * 60 + 55 = 355
// seconds. Once one song of a volume has tags, its untagged songs get an empty entry, so that tags
// and list lines keep the same positions.
INSTANTIATE_TEST_SUITE_P(
    Each, CatalogFormats,
    ::testing::Values(
        FormatCase{"tab: slashes, a drive and a leading separator go; other files are no songs", CatalogFormat::Tab,
                   "Disco 1\tMusica/Rock/a.mp3\r\nDisco 1\tleggimi.txt\r\n\r\nDisco 2\td:\\b.MP3\nDisco 2\t\\\\c.wma",
                   {"Disco 1=Musica\\Rock\\a.mp3\r\n", "Disco 2=b.MP3\r\nc.wma\r\n"}},
        FormatCase{"tab: a volume named again gathers its songs, in the file's order", CatalogFormat::Tab,
                   "A\t1.mp3\nB\t2.mp3\nA\t3.mp3\n", {"A=1.mp3\r\n3.mp3\r\n", "B=2.mp3\r\n"}},
        FormatCase{"Virtual Volumes View's export: folder and name apart, fields in quotes", CatalogFormat::Csv,
                   "\"Volume\",\"Path\",\"Name\",\"Size\",\"Ext\",\"Last modified\",\"Description\"\r\n"
                   "\"DVD1\",\"/Foto/2024\",\"img.jpg\",1024,\"jpg\",\"2024-02-01 10:00:00\",\"Tramonto, \"\"bello\"\"\"\r\n"
                   "\"DVD2\",\"/Musica\",\"s\xc3\xb6ng.mp3\",2048,\"mp3\",\"\",\"riga\r\nseconda\"\r\n"
                   "\"DVD2\",\"/\",\"radice.mp3\",2048,\"mp3\",\"\",\"\"\r\n",
                   {"DVD1=", "DVD2=Musica\\s\xc3\xb6ng.mp3\r\nradice.mp3\r\n"}},
        FormatCase{"Virtual Volumes View's export separated by TAB", CatalogFormat::Csv,
                   "\"Volume\"\t\"Path\"\t\"Name\"\t\"Size\"\t\"Ext\"\t\"Last modified\"\t\"Description\"\n"
                   "\"CD 7\"\t\"/Jazz\"\t\"a, b.mp3\"\t1\t\"mp3\"\t\"\"\t\"\"\n",
                   {"CD 7=Jazz\\a, b.mp3\r\n"}},
        FormatCase{"a table with the whole path and tags, by semicolons", CatalogFormat::Csv,
                   "Disk Name;Full Path;Artist;Title;Album;Year;Genre;Length;Track\n"
                   "Vinili;D:\\Rock\\x.mp3;Queen;Bohemian Rhapsody;A Night at the Opera;1975;Rock;5:55;11\n"
                   "Vinili;D:\\Rock\\y.mp3;;;;;;;\n",
                   {"Vinili=Rock\\x.mp3\r\nRock\\y.mp3\r\n"
                    "[Queen|Bohemian Rhapsody|A Night at the Opera|1975|Rock|11|355][|||0||0|0]"}},
        FormatCase{"WhereIsIt's report: files only, the extension apart or in the name", CatalogFormat::WhereIsIt,
                   kWhereIsIt, {"Estate 2004=Rock\\uno.mp3\r\n", "Inverno=DUE.WMA\r\n"}},
        FormatCase{"CdCat's catalogue, compressed: folders nested, mp3 tags", CatalogFormat::CdCat, gzip(kCdCat),
                   {"Musica 1=Pop\\Anni 80\\tre.mp3\r\nquattro.mp3\r\n"
                    "[Roxette|The Look|Look Sharp!|1988||1|0][|||0||0|0]",
                    "Musica 2=cinque.wma\r\n"}},
        FormatCase{"CdCat's catalogue as plain XML", CatalogFormat::CdCat, kCdCat,
                   {"Musica 1=Pop\\Anni 80\\tre.mp3\r\nquattro.mp3\r\n"
                    "[Roxette|The Look|Look Sharp!|1988||1|0][|||0||0|0]",
                    "Musica 2=cinque.wma\r\n"}}),
    [](const auto &info) { return std::to_string(info.index); });

// ---- Encodings ----

struct EncodingCase {
    const char *what;
    // The same text in one encoding. readCatalog is told the format but not the encoding, so it
    // must work that out from these bytes.
    QByteArray bytes;
};

// Has accented letters on both sides of the TAB, so a wrong decoding spoils the volume's name as
// well as the path. All of them are below U+0100, as windows1252() needs.
const QString kAccented = QStringLiteral("Città\tperché/così.mp3\r\n");

class CatalogEncodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(CatalogEncodings, AreReadToTheSameText)
{
    const std::vector<CatalogVolume> volumes =
        importers::readCatalog(GetParam().bytes, CatalogFormat::Tab, kPatterns);
    // shown() returns UTF-8, so the accented literal matches only while this source file is
    // compiled as UTF-8.
    EXPECT_EQ(shown(volumes), std::vector<std::string>{"Città=perché\\così.mp3\r\n"}) << GetParam().what;
}

// The two UTF-16 cases without a mark differ only in where the zero bytes fall: C is 43 00 in LE
// and 00 43 in BE. The Windows-1252 bytes are not valid UTF-8, and must be read rather than
// refused.
INSTANTIATE_TEST_SUITE_P(
    Each, CatalogEncodings,
    ::testing::Values(EncodingCase{"UTF-8", kAccented.toUtf8()},
                      EncodingCase{"UTF-8 with its mark", "\xEF\xBB\xBF" + kAccented.toUtf8()},
                      EncodingCase{"Windows-1252", windows1252(kAccented)},
                      EncodingCase{"UTF-16 LE with its mark", utf16(kAccented, QStringEncoder::Utf16LE, true)},
                      EncodingCase{"UTF-16 BE with its mark", utf16(kAccented, QStringEncoder::Utf16BE, true)},
                      EncodingCase{"UTF-16 LE without", utf16(kAccented, QStringEncoder::Utf16LE, false)},
                      EncodingCase{"UTF-16 BE without", utf16(kAccented, QStringEncoder::Utf16BE, false)}),
    [](const auto &info) { return std::to_string(info.index); });

// The declaration inside the text still says UTF-8 while the bytes are UTF-16, so the byte order
// mark has to win. This can be a plain TEST beside the TEST_P of the same name because gtest
// registers the parameterized ones under "Each/CatalogEncodings".
TEST(CatalogEncodings, XmlInUtf16IsReadWhateverItsDeclarationSays)
{
    // Puts an accented letter in a name that is checked below; plain ASCII names would show less
    // of a decoding error.
    const QString xml = QString::fromUtf8(kCdCat).replace(QStringLiteral("Musica 1"), QStringLiteral("Città"));
    const std::vector<CatalogVolume> volumes =
        importers::readCatalog(utf16(xml, QStringEncoder::Utf16LE, true), CatalogFormat::CdCat, kPatterns);
    // Stops here on a wrong count, since the next line indexes the vector.
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].name, QStringLiteral("Città"));
}

// ---- Bad input: refused whole, with the reason ----

struct BadCase {
    const char *what;
    CatalogFormat format;
    QByteArray bytes;
    // A fragment of the Italian message, enough to tell this reason from the others without fixing
    // the full wording.
    const char *message;
};

class BadCatalogs : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCatalogs, AreRefusedWholeSayingWhy)
{
    const BadCase &c = GetParam();
    try {
        // The last argument caps the catalogue at 1 << 20 bytes, 1 MB. It applies to the unpacked
        // size: 8 MB of zeros pack into a few kilobytes, yet must be refused with "supera 1 MB".
        importers::readCatalog(c.bytes, c.format, kPatterns, 1 << 20);
        // Reached only if nothing was thrown. An exception of another type is not caught here, and
        // gtest reports it as a failure.
        ADD_FAILURE() << c.what << ": read";
    } catch (const importers::ImportRefused &refused) {
        EXPECT_THAT(refused.message().toStdString(), HasSubstr(c.message)) << c.what;
        EXPECT_THAT(refused.message().toStdString(), HasSubstr("Il catalogo non è importato.")) << c.what;
    }
}

QByteArray zeros(qsizetype size)
{
    return QByteArray(size, '\0');
}

// Some inputs depend on exact bytes. The NUL case passes its length, 10, because a plain literal
// would end at the first zero. The UTF-8 mark is a separate literal because the A after it is a
// hex digit and would join the \xBF escape. Byte 20 of the gzip data lies past its 10-byte header,
// so the eight replaced bytes damage compressed data without changing the length. Chopping 40
// bytes takes the 8-byte trailer and 32 bytes before it. Lines in messages count from 1.
INSTANTIATE_TEST_SUITE_P(
    Each, BadCatalogs,
    ::testing::Values(
        BadCase{"empty", CatalogFormat::Tab, "", "vuoto"},
        BadCase{"no volume at all", CatalogFormat::Tab, "\r\n\r\n", "alcun volume"},
        BadCase{"csv cut inside quotes", CatalogFormat::Csv, "Volume,Path\n\"A\",\"Musica\\a.m", "troncato"},
        BadCase{"UTF-8 cut inside a character", CatalogFormat::Tab, "A\tperch\xc3", "troncato"},
        BadCase{"UTF-8 mark on bytes that are not", CatalogFormat::Tab, "\xEF\xBB\xBF" "A\t\xe8.mp3", "UTF-8"},
        BadCase{"UTF-16 cut inside a character", CatalogFormat::Tab,
                utf16(QStringLiteral("A\ta.mp3"), QStringEncoder::Utf16LE, true).chopped(1), "troncato"},
        BadCase{"zero bytes that are no UTF-16", CatalogFormat::Tab, QByteArray("A\t\0\0\0x.mp3", 10), "nulli"},
        BadCase{"XML cut short", CatalogFormat::WhereIsIt, kWhereIsIt.left(kWhereIsIt.indexOf("</ITEM>") + 3),
                "troncato"},
        BadCase{"XML cut after its last item", CatalogFormat::WhereIsIt, kWhereIsIt.chopped(12), "troncato"},
        BadCase{"gzip cut short", CatalogFormat::CdCat, gzip(kCdCat).chopped(40), "troncato"},
        BadCase{"gzip damaged", CatalogFormat::CdCat, gzip(kCdCat).replace(20, 8, "xxxxxxxx"), "danneggiato"},
        BadCase{"gzip bomb", CatalogFormat::CdCat, gzip(zeros(8 << 20)), "supera 1 MB"},
        BadCase{"tab: a volume with no name", CatalogFormat::Tab, "A\ta.mp3\n \tb.mp3\n", "riga 2 non ha nome"},
        BadCase{"csv: a volume with no name", CatalogFormat::Csv, "Volume,Path\nA,a.mp3\n,b.mp3\n", "non ha nome"},
        BadCase{"cdcat: a volume with no name", CatalogFormat::CdCat,
                "<catalog><media name=\"\"><file name=\"a.mp3\"/></media></catalog>", "non ha nome"},
        BadCase{"whereisit: a volume with no name", CatalogFormat::WhereIsIt,
                "<REPORT><ITEM ItemType=\"File\"><NAME>a.mp3</NAME><PATH>\\</PATH></ITEM></REPORT>", "non ha nome"},
        BadCase{"a path that climbs out of the disc", CatalogFormat::Tab, "A\tMusica\\..\\..\\a.mp3\n",
                "esce dal disco"},
        BadCase{"a path that climbs out, no song", CatalogFormat::Tab, "A\t../leggimi.txt\n", "esce dal disco"},
        BadCase{"a path that names a drive inside", CatalogFormat::Tab, "A\tMusica\\c:\\a.mp3\n", "esce dal disco"},
        BadCase{"whereisit: a folder that climbs out", CatalogFormat::WhereIsIt,
                "<REPORT><ITEM ItemType=\"File\"><NAME>a.mp3</NAME><DISK_NAME>A</DISK_NAME><PATH>\\..\\</PATH>"
                "</ITEM></REPORT>",
                "esce dal disco"},
        BadCase{"cdcat: a folder that climbs out", CatalogFormat::CdCat,
                "<catalog><media name=\"A\"><directory name=\"..\"><file name=\"a.mp3\"/></directory></media>"
                "</catalog>",
                "esce dal disco"},
        BadCase{"a song whose path holds a line break", CatalogFormat::Csv, "Volume,Path\nA,\"Musica\nx.mp3\"\n",
                "a capo"},
        BadCase{"tab: a line without its TAB", CatalogFormat::Tab, "A\ta.mp3\nB b.mp3\n", "riga 2 non ha un TAB"},
        BadCase{"csv: a header without a volume and a path", CatalogFormat::Csv, "Nome,Dimensione\na.mp3,1\n",
                "colonna del volume"},
        BadCase{"whereisit: another XML", CatalogFormat::WhereIsIt, kCdCat, "WhereIsIt"},
        BadCase{"cdcat: another XML", CatalogFormat::CdCat, kWhereIsIt, "CdCat"},
        BadCase{"XML that is no XML", CatalogFormat::WhereIsIt, "<REPORT><ITEM></REPORT>", "danneggiato"}),
    [](const auto &info) { return std::to_string(info.index); });

// Tries a file's address as an entity in the song's name, as one in the volume's name, and as the
// document's external DTD. The file really exists, so its text would appear if the parser followed
// the address.
TEST(BadCatalogs, AnExternalEntityIsNeverRead)
{
    TempArchive arch;
    arch.writeFile(QStringLiteral("segreto.txt"), "SEGRETO");
    const QByteArray secret = QUrl::fromLocalFile(arch.path(QStringLiteral("segreto.txt"))).toEncoded();
    for (const QByteArray &xml :
         {"<?xml version=\"1.0\"?>\n<!DOCTYPE REPORT [<!ENTITY s SYSTEM \"" + secret
              + "\">]>\n<REPORT><ITEM ItemType=\"File\"><NAME>&s;.mp3</NAME><DISK_NAME>A</DISK_NAME>"
                "<PATH>\\</PATH></ITEM></REPORT>",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE REPORT [<!ENTITY s SYSTEM \"" + secret
              + "\">]>\n<REPORT><ITEM ItemType=\"File\"><NAME>a.mp3</NAME><DISK_NAME>&s;</DISK_NAME>"
                "<PATH>\\</PATH></ITEM></REPORT>",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE REPORT SYSTEM \"" + secret
              + "\">\n<REPORT><ITEM ItemType=\"File\"><NAME>a.mp3</NAME><DISK_NAME>A</DISK_NAME>"
                "<PATH>\\</PATH></ITEM></REPORT>"}) {
        // Both outcomes pass, a refusal or a reading without the entity, provided the file's text
        // appears in neither the volumes nor the message.
        try {
            const std::vector<CatalogVolume> volumes = importers::readCatalog(xml, CatalogFormat::WhereIsIt, kPatterns);
            // Read without the entity: its file's text is nowhere.
            for (const CatalogVolume &volume : volumes) {
                EXPECT_THAT(shown(volume), Not(HasSubstr("SEGRETO"))) << xml.constData();
            }
        } catch (const importers::ImportRefused &refused) {
            EXPECT_THAT(refused.message().toStdString(), Not(HasSubstr("SEGRETO")));
            EXPECT_THAT(refused.message().toStdString(), HasSubstr("Il catalogo non è importato."));
        }
    }
}

// ---- Into the archive ----

const QByteArray kTwoCds = "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\n\r\n"
                           "[TITOLI-PLAYLIST]\r\n\r\n"
                           "[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n\r\n"
                           "[ESCLUDI-CD]\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n";

// gtest builds a new fixture for each test, so every test starts from the same archive with CDs 1
// and 2, and the first imported volume becomes CD 3.
class CatalogIntoArchive : public ::testing::Test {
protected:
    CatalogIntoArchive()
    {
        arch.writeConfig(kTwoCds);
        // Two songs, so that a volume holding just one of them can be shown not to be the same
        // disc.
        arch.writeData(QStringLiteral("cdfile_1.dat"), "Rock\\a.mp3\r\nRock\\b.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "Jazz\\c.mp3\r\n");
    }

    // Writes the bytes to a file first, because planning reads from a path. Tests that compare the
    // archive before and after take their snapshot after this call, so the catalogue file itself
    // cannot count as a change.
    importers::CatalogPlan plan(const QByteArray &bytes, bool again = false,
                                CatalogFormat format = CatalogFormat::Tab) const
    {
        arch.writeFile(QStringLiteral("catalogo"), bytes);
        return importers::planCatalogImport(arch.archive(), arch.path(QStringLiteral("catalogo")), format, kPatterns,
                                            again);
    }

    TempArchive arch;
};

TEST_F(CatalogIntoArchive, EachVolumeBecomesTheNextCdWithItsTagsInOneChange)
{
    // The plan is not const: importCatalog fills in storedAs, read just below. Its last argument
    // says whether the new CDs count in the statistics; false lists them under ESCLUDI-CD.
    importers::CatalogPlan p = plan(gzip(kCdCat), false, CatalogFormat::CdCat);
    importers::importCatalog(arch.archive(), p, false);

    EXPECT_EQ(p.volumes[0].storedAs, 3);
    EXPECT_EQ(p.volumes[1].storedAs, 4);
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_3.dat")), "Pop\\Anni 80\\tre.mp3\r\nquattro.mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_4.dat")), "cinque.wma\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("cd1=Rock\r\ncd2=Jazz\r\ncd3=Musica 1\r\ncd4=Musica 2\r\n"));
    // Out of the statistics, as the CD import's cleared box leaves them.
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-CD]\r\ncd3=Musica 1\r\ncd4=Musica 2\r\n"));
    // The tags go beside the archive, tied to the list file's bytes.
    const std::optional<std::vector<SongTags>> tags = tagfile::parse(
        arch.file(QStringLiteral("tags/cdfile_3.tags")), arch.data(QStringLiteral("cdfile_3.dat")));
    // Must hold before the optional is dereferenced.
    ASSERT_TRUE(tags);
    ASSERT_EQ(tags->size(), 2u);
    EXPECT_EQ((*tags)[0].artist, QStringLiteral("Roxette"));
    EXPECT_EQ((*tags)[0].year, 1988);
    // quattro.mp3 has no tags but keeps its place, so the second entry still belongs to the second
    // line of the list file.
    EXPECT_TRUE((*tags)[1].empty());
    // The second volume's only tag element was blank, so no tags file is made for it.
    EXPECT_FALSE(arch.exists(QStringLiteral("tags/cdfile_4.tags")));
}

TEST_F(CatalogIntoArchive, VolumesTheArchiveHoldsAreNamedAndSkippedUnlessAskedAgain)
{
    // Five lines but four volumes, as the two "Copia" lines are gathered into one.
    const QByteArray catalog = "Rock\tRock/x.mp3\n"         // a CD of this title
                               "Copia\tJAZZ/C.MP3\n"        // exactly CD 2's songs, A to Z folded,
                               "Copia\tJazz/c.mp3\n"        // the same path twice
                               "Simile\tRock/a.mp3\n"       // one of CD 1's two: a new disc
                               "Documenti\tleggimi.txt\n";  // no songs
    importers::CatalogPlan p = plan(catalog);
    ASSERT_EQ(p.volumes.size(), 4u);
    // The title is enough: this volume's only song, Rock\x.mp3, is not on CD 1.
    EXPECT_EQ(p.volumes[0].state, VolumeState::SameTitle);
    EXPECT_EQ(p.volumes[0].status(), QStringLiteral("c'è già il CD 1 con questo titolo, saltato"));
    // Case is folded and the repeated path counts once, leaving the single song jazz\c.mp3, which
    // is all that CD 2 holds.
    EXPECT_EQ(p.volumes[1].state, VolumeState::SameDisc);
    EXPECT_EQ(p.volumes[1].status(), QStringLiteral("già nell'archivio come CD 2 (\"Jazz\"), saltato"));
    // Sharing a song is not enough; the two discs must hold the same set.
    EXPECT_EQ(p.volumes[2].state, VolumeState::New);
    EXPECT_EQ(p.volumes[3].state, VolumeState::NoSongs);
    EXPECT_EQ(p.summary(), QStringLiteral("1 volume con 1 canzone da importare; 2 già nell'archivio, saltati; 1 senza canzoni, saltato."));

    importers::importCatalog(arch.archive(), p, true);
    // The skipped volumes use up no number, so the third one in the plan takes the first free
    // number, 3.
    EXPECT_EQ(p.volumes[2].storedAs, 3);
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_3.dat")), "Rock\\a.mp3\r\n");
    EXPECT_FALSE(arch.exists(QStringLiteral("data/cdfile_4.dat")));
    // With true as the last argument the exclusion section stays empty.
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-CD]\r\n\r\n"));

    // Asking again still reports what the archive holds, but the matching volumes are imported
    // instead of skipped.
    importers::CatalogPlan again = plan(catalog, true);
    EXPECT_EQ(again.volumes[0].status(), QStringLiteral("c'è già il CD 1 con questo titolo, importato di nuovo"));
    importers::importCatalog(arch.archive(), again, true);
    EXPECT_EQ(again.volumes[0].storedAs, 4);
    EXPECT_EQ(again.volumes[1].storedAs, 5);
    // Both its title and its songs match CD 3 at this point, so the same songs take precedence
    // over the same title.
    EXPECT_EQ(again.volumes[2].state, VolumeState::SameDisc); // CD 3 now, imported again too
    EXPECT_EQ(again.volumes[2].storedAs, 6);
    // Zero means not stored: asking again does not bring in a volume without songs.
    EXPECT_EQ(again.volumes[3].storedAs, 0);
}

// The one volume is already CD 2, so the plan has nothing to write, and the import throws instead
// of quietly doing nothing.
TEST_F(CatalogIntoArchive, NothingNewIsRefusedAndWritesNothing)
{
    importers::CatalogPlan p = plan("Jazz\tJazz/c.mp3\n");
    const QMap<QString, QByteArray> before = arch.files();
    EXPECT_THROW(importers::importCatalog(arch.archive(), p, true), importers::ImportRefused);
    EXPECT_EQ(arch.files(), before);
}

TEST_F(CatalogIntoArchive, AChangeThatFailsLeavesTheArchiveAsItWas)
{
    // The second volume's list file cannot take its place: a folder stands there.
    arch.makeFolder(QStringLiteral("data/cdfile_4.dat"));
    // These would become CDs 3, 4 and 5. The obstacle is at 4, in the middle, so that a list file
    // written for 3 would be left behind if the change were not undone.
    importers::CatalogPlan p = plan("Uno\ta.mp3\nDue\tb.mp3\nTre\tc.mp3\n");
    const QMap<QString, QByteArray> before = arch.files();
    // Any exception will do: what matters here is the state of the files afterwards, not the kind
    // of error.
    EXPECT_ANY_THROW(importers::importCatalog(arch.archive(), p, true));
    EXPECT_EQ(arch.files(), before);
}

// All the volumes hold the same single song, yet none is skipped: they are compared with the CDs
// in the archive at planning time, not with one another.
TEST_F(CatalogIntoArchive, TenThousandVolumesAreImportedWhole)
{
    QByteArray catalog;
    for (int i = 1; i <= 10000; ++i)
        catalog += "Disco " + QByteArray::number(i) + "\tbrano.mp3\n";
    importers::CatalogPlan p = plan(catalog);
    importers::importCatalog(arch.archive(), p, true);
    // Two CDs were there already, so volume n becomes CD n + 2, and the last, 10000, becomes
    // 10002. A skipped volume would make this number smaller.
    EXPECT_EQ(p.volumes.back().storedAs, 10002);
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_10002.dat")), "brano.mp3\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("cd10002=Disco 10000\r\n"));
}

} // namespace
