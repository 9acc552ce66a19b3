#include "collections/LineCount.h"
#include "platform/TextCodec.h"
#include "store/FileError.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempArchive.h"

#include <gtest/gtest.h>

namespace {

using collections::countLines;
using collections::LineCounter;

// The count agrees with the lines the list readers give, for every way a
// line can end.
TEST(LineCount, CountsTheLinesTheReadersSplit)
{
    const QByteArray cases[] = {
        "",
        "a",
        "a\r\n",
        "a\r\nb",
        "a\nb\n",
        "a\rb\r",
        "\r\n\r\n",
        "a\n\nb",
        "a\r\rb",
        "a\r\n\r\nb\r",
        "\n",
        "\r",
        "a\r",
        QByteArray("a\0b\r\n", 6),
        QByteArray("\0a", 2),
        QByteArray("a\r\0\n", 4),
        "x\r\ny\rz\n\r\n",
    };
    for (const QByteArray &bytes : cases) {
        EXPECT_EQ(countLines(bytes.constData(), std::size_t(bytes.size())),
                  std::size_t(textcodec::splitLines(bytes).size()))
            << bytes.toHex().constData();
    }
}

TEST(LineCount, ALineEndSplitAcrossReadBlocksCountsOnce)
{
    TempArchive arch;
    LineCounter counter;
    // The reads go in blocks of 256 KiB: a CR LF, a lone CR and a NUL at the
    // edge of a block.
    const qsizetype block = 256 * 1024;
    QByteArray crlf(block - 1, 'x');
    crlf += "\r\nend";
    arch.writeFile(QStringLiteral("crlf"), crlf);
    EXPECT_EQ(counter.countFile(arch.archive(), arch.path(QStringLiteral("crlf"))), 2u);

    QByteArray cr(block - 1, 'x');
    cr += "\rend\r";
    arch.writeFile(QStringLiteral("cr"), cr);
    EXPECT_EQ(counter.countFile(arch.archive(), arch.path(QStringLiteral("cr"))), 2u);

    QByteArray nul(block - 1, 'x');
    nul += '\r';
    nul += '\0';
    nul += "\nmore\n";
    arch.writeFile(QStringLiteral("nul"), nul);
    EXPECT_EQ(counter.countFile(arch.archive(), arch.path(QStringLiteral("nul"))), 1u);
}

// A FIFO would hang the listing; a device is no list file either.
TEST(LineCount, AMissingFileAFolderAFifoOrADeviceCannotBeOpened)
{
    TempArchive arch;
    arch.makeFolder(QStringLiteral("data/cdfile_1.dat"));
    ASSERT_TRUE(makeFifo(arch.path(QStringLiteral("data/cdfile_3.dat"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), arch.path(QStringLiteral("data/cdfile_4.dat"))));
    FifoWatch watch(arch.path(QStringLiteral("data/cdfile_3.dat")));
    LineCounter counter;
    for (const QString &name : {QStringLiteral("data/cdfile_1.dat"), QStringLiteral("data/cdfile_2.dat"),
                                QStringLiteral("data/cdfile_3.dat"), QStringLiteral("data/cdfile_4.dat")}) {
        try {
            counter.countFile(arch.archive(), arch.path(name));
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const FileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + arch.path(name));
        }
    }
    EXPECT_FALSE(watch.rescued()) << "the count waited for a writer";
}

} // namespace
