#pragma once

#include "platform/fake/FakeHostFiles.h"
#include "store/Archive.h"
#include "store/FileError.h"
#include "tests/support/TempArchive.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Checks that a change of the archive is whole or not at all, whenever it is
// stopped. `setup` fills a fresh archive; `change` runs the operation on the
// archive handed in (its files behind the fake's switches). The operation runs
// once whole, to learn its steps and the archive it leaves; then once stopped
// at every step by a failure and once by a crash. A failure that is reported
// leaves the archive as before; one that is not (clearing up after the
// change) leaves it as after once it is opened again; after a crash, opened
// again by another program, it is wholly as before or wholly as after, every
// file byte for byte and nothing left beside once a writer has opened it.
inline void expectWholeAtEveryStep(const std::function<void(const TempArchive &)> &setup,
                                   const std::function<void(Archive &)> &change)
{
    using Files = QMap<QString, QByteArray>;
    const auto names = [](const Files &files) {
        return QStringList(files.keys()).join(QLatin1Char(' ')).toStdString();
    };
    Files before;
    Files after;
    int steps = 0;
    {
        TempArchive arch;
        setup(arch);
        before = arch.files();
        FakeHostFiles counting;
        Archive archive(arch.paths(), counting);
        change(archive);
        steps = counting.steps();
        after = arch.files();
    }
    ASSERT_NE(before, after) << "the operation changed nothing";
    for (int step = 1; step <= steps; ++step) {
        for (const bool crash : {false, true}) {
            const std::string stop = (crash ? "a crash at step " : "a failure at step ") + std::to_string(step);
            TempArchive arch;
            setup(arch);
            FakeHostFiles files;
            (crash ? files.crashAt : files.failAt) = step;
            bool reported = false;
            {
                Archive archive(arch.paths(), files);
                try {
                    change(archive);
                } catch (const FileError &) {
                    reported = true;
                } catch (const SimulatedCrash &) {
                }
            }
            if (reported) {
                EXPECT_EQ(arch.files(), before) << stop << " was reported, yet the archive changed";
            }
            // Opened again by a reader, which finishes or takes back a change
            // left half made; then by a writer, which also clears what a
            // single write left beside its file.
            arch.archive().readConfigBytes();
            Files read = arch.files();
            read.removeIf([](const auto &file) { return file.key().endsWith(QLatin1String(".verlindo-new")); });
            { const ArchiveLock writing(arch.archive(), IHostLock::Mode::Exclusive); }
            const Files found = arch.files();
            if (crash) {
                EXPECT_TRUE(found == before || found == after) << stop << " left " << names(found);
            } else {
                EXPECT_EQ(found, reported ? before : after) << stop << (reported ? "" : ", not reported,");
            }
            EXPECT_EQ(read, found) << stop << " was read otherwise than it is";
        }
    }
}
