// A change of the archive cut by a power cut at any moment, on file systems
// that keep nothing of what was not flushed, the first few unflushed
// renames in order (ext4, xfs), or any of them (FAT, exFAT, ext2).

#include "platform/fake/PowerLossModel.h"
#include "store/Archive.h"
#include "store/IniFile.h"
#include "tests/support/PowerLoss.h"
#include "tests/support/TempArchive.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Keeps = PowerLossModel::Keeps;

struct PowerCase {
    const char *name;
    std::function<void(const TempArchive &)> setup;
    std::function<void(Archive &)> change;
};

void threeLists(const TempArchive &arch)
{
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "a\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "b\r\n");
    arch.writeData(QStringLiteral("cdfile_3.dat"), "c\r\n");
    arch.writeFile(QStringLiteral("tags/cdfile_3.tags"), "t\n");
}

// Every kind of step at once: a file rewritten, one removed, two moved down
// into the names just left, a new one, config.ini.
void everyStep(Archive &archive)
{
    const ArchivePaths &paths = archive.paths();
    ArchiveChange change(archive);
    change.put(paths.cdFile(1), QByteArray("a2\r\n"));
    change.remove(paths.cdFile(2));
    change.move(paths.cdFile(3), paths.cdFile(2));
    change.move(paths.tagFileOf(paths.cdFile(3)), paths.tagFileOf(paths.cdFile(2)));
    change.put(paths.cdFile(4), QByteArray("d\r\n"));
    change.putConfig(QByteArray("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Tre\r\ncd3=Quattro\r\n"));
    change.commit();
}

// A chain of moves, each into the name the one before left: the delete of
// the first of four CDs.
void renumber(Archive &archive)
{
    const ArchivePaths &paths = archive.paths();
    ArchiveChange change(archive);
    change.remove(paths.cdFile(1));
    for (int n = 2; n <= 4; ++n)
        change.move(paths.cdFile(n), paths.cdFile(n - 1));
    change.putConfig(QByteArray("[TITOLI-CD]\r\ncd1=Due\r\ncd2=Tre\r\ncd3=Quattro\r\n"));
    change.commit();
}

void fourCds(const TempArchive &arch)
{
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\ncd4=Quattro\r\n");
    for (int n = 1; n <= 4; ++n)
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), QByteArray::number(n) + "\r\n");
}

void retitle(Archive &archive)
{
    editConfig(archive, [](SnapshotIni &ini) {
        ini.writeString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd1"), QStringLiteral("Primo"));
    });
}

// The first file of an archive that had none: a folder made too.
void firstTags(Archive &archive)
{
    archive.makeTagsFolder();
    ArchiveChange change(archive);
    change.put(archive.paths().tagFileOf(archive.paths().cdFile(1)), QByteArray("t\n"));
    change.put(archive.paths().tagFileOf(archive.paths().cdFile(2)), QByteArray("u\n"));
    change.commit();
}

const PowerCase kCases[] = {
    {"EveryKindOfStep", threeLists, everyStep},
    {"AChainOfMoves", fourCds, renumber},
    {"OneFileAlone", fourCds, retitle},
    {"NewFilesInANewFolder", fourCds, firstTags},
};

class PowerLoss : public ::testing::TestWithParam<std::tuple<PowerCase, Keeps>> {};

TEST_P(PowerLoss, TheArchiveIsWhollyOldOrWhollyNewAndNewOnceDone)
{
    const auto &[which, keeps] = GetParam();
    expectDurableAtEveryPoint(which.setup, which.change, keeps);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<PowerCase, Keeps>> &info)
{
    static const char *const kKeeps[] = {"OnlyWhatWasFlushed", "RenamesInOrder", "RenamesInAnyOrder"};
    return std::string(std::get<0>(info.param).name) + "_" + kKeeps[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Changes, PowerLoss,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Keeps::Flushed, Keeps::InOrder, Keeps::AnyOf)),
                         caseName);

} // namespace
