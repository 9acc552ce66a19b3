#pragma once

#include <QChar>
#include <QList>
#include <QString>

// One drive letter of the archive's Windows paths and the host folder it stands for.
struct Drive {
    QChar letter;     // upper case, 'C' to 'Z'
    QString hostRoot; // host folder, empty when the drive holds nothing (an optical drive without a disc)
    QString label;    // volume label (CD-ROM drives)
    bool cdRom = false;
};

// The table of drive letters: C: the user's home, then the optical drives and
// mounted disc images (D:, E:, ...), Z: the root "/". In letter order.
class IDriveTable {
public:
    virtual ~IDriveTable() = default;
    virtual QList<Drive> drives() const = 0;
};
