#pragma once

#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "stats/ArchiveStatistics.h"
#include "tests/support/TempArchive.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// A temporary archive whose C: drive is its folder "disk", loaded as the
// statistics window loads it.
class StatsTest : public ::testing::Test {
protected:
    StatsTest()
        : mapping(drives)
    {
        arch.makeFolder(QStringLiteral("data"));
        arch.makeFolder(QStringLiteral("disk"));
        drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk")))});
    }

    // A list file of `count` songs named "<prefix>1.mp3", "<prefix>2.mp3", ...
    static QByteArray songs(int count, const QByteArray &prefix = "song")
    {
        QByteArray bytes;
        for (int i = 1; i <= count; ++i)
            bytes += prefix + QByteArray::number(i) + ".mp3\r\n";
        return bytes;
    }

    // CD collections with these song counts, titled "CD 1", "CD 2", ...
    QByteArray cds(std::initializer_list<int> counts) const
    {
        QByteArray section = "[TITOLI-CD]\r\n";
        int n = 0;
        for (const int count : counts) {
            ++n;
            section += "cd" + QByteArray::number(n) + "=CD " + QByteArray::number(n) + "\r\n";
            arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), songs(count, "cd" + QByteArray::number(n) + "-"));
        }
        return section;
    }

    const stats::StatisticsLoad &load()
    {
        result = stats::StatisticsLoad();
        stats::loadStatistics(arch.archive(), mapping, result);
        return result;
    }

    const stats::ArchiveStatistics &figures() const { return result.statistics; }

    TempArchive arch;
    FakeDriveTable drives;
    PathMapping mapping;
    stats::StatisticsLoad result;
};
