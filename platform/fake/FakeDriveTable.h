#pragma once

#include "platform/Drives.h"

#include <QList>

// A drive table the test sets up.
class FakeDriveTable : public IDriveTable {
public:
    FakeDriveTable() = default;
    explicit FakeDriveTable(QList<Drive> drives)
        : drives_(std::move(drives))
    {
    }

    QList<Drive> drives() const override { return drives_; }
    void setDrives(QList<Drive> drives) { drives_ = std::move(drives); }

    // A CD-ROM drive: `hostRoot` empty for a drive without a disc.
    static Drive cdDrive(char letter, const QString &hostRoot, const QString &label);
    static Drive folderDrive(char letter, const QString &hostRoot);

private:
    QList<Drive> drives_;
};
