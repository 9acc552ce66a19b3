#pragma once

#include "platform/fake/FakeHostFiles.h"
#include "platform/fake/PowerLossModel.h"
#include "store/Archive.h"
#include "tests/support/TempArchive.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// Checks that a change of the archive survives a power cut at any moment.
// `setup` fills a fresh archive; `change` runs the operation on the archive
// handed in, whose files tell a PowerLossModel each step. Then, for every
// point of the operation and every image a power cut there may leave on a
// file system that keeps `keeps` of the names not flushed, the image is
// written into a fresh folder and opened again after the machine booted
// anew, first by a reader, then by a writer: it is wholly as before or
// wholly as after, every file byte for byte; wholly as after once the
// operation has returned (its success reported).
inline void expectDurableAtEveryPoint(const std::function<void(const TempArchive &)> &setup,
                                      const std::function<void(Archive &)> &change, PowerLossModel::Keeps keeps)
{
    using Files = QMap<QString, QByteArray>;
    const auto names = [](const Files &files) {
        return QStringList(files.keys()).join(QLatin1Char(' ')).toStdString();
    };
    TempArchive arch;
    setup(arch);
    const Files before = arch.files();
    PowerLossModel model(arch.root(), keeps);
    {
        FakeHostFiles files;
        files.model = &model;
        files.flushesToDisk = false;
        files.reorders = keeps == PowerLossModel::Keeps::AnyOf;
        Archive archive(arch.paths(), files);
        change(archive);
    }
    const Files after = arch.files();
    ASSERT_NE(before, after) << "the operation changed nothing";
    int images = 0;
    for (int point = 0; point < model.points(); ++point) {
        for (const PowerLossModel::Image &image : model.imagesAt(point)) {
            ++images;
            TempArchive cut;
            PowerLossModel::materialize(image, cut.root());
            FakeHostFiles rebooted;
            rebooted.boot = QStringLiteral("booted after the power cut");
            rebooted.flushesToDisk = false;
            Files found;
            try {
                Archive reopened(cut.paths(), rebooted);
                reopened.readConfigBytes();
                const Files read = cut.files();
                { const ArchiveLock writing(reopened, IHostLock::Mode::Exclusive); }
                found = cut.files();
                Files readLeftOut = read;
                readLeftOut.removeIf([](const auto &f) { return f.key().endsWith(QLatin1String(".verlindo-new")); });
                Files foundLeftOut = found;
                foundLeftOut.removeIf([](const auto &f) { return f.key().endsWith(QLatin1String(".verlindo-new")); });
                EXPECT_EQ(readLeftOut, foundLeftOut) << "a power cut at point " << point << " was read as "
                                                     << names(read);
            } catch (const FileError &e) {
                ADD_FAILURE() << "a power cut at point " << point << " left " << names(cut.files()) << ": "
                              << e.message().toStdString();
                continue;
            }
            if (point == model.points() - 1) {
                EXPECT_EQ(found, after) << "a power cut after the success left " << names(found);
            } else {
                EXPECT_TRUE(found == before || found == after)
                    << "a power cut at point " << point << " of " << model.points() << " left " << names(found);
            }
        }
    }
    EXPECT_GT(images, model.points() - 1);
}
