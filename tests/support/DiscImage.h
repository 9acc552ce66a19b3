#pragma once

#include <QChar>
#include <QString>

// A real ISO 9660 disc image built with genisoimage from a folder and mounted
// with fuseiso, unmounted again when the object goes. Where the tools or FUSE
// are missing, or the mount fails, `skipReason()` says why and nothing is
// mounted.
class MountedDiscImage {
public:
    MountedDiscImage(const QString &contentFolder, const QString &label, const QString &imagePath,
                     const QString &mountPoint);
    ~MountedDiscImage();
    MountedDiscImage(const MountedDiscImage &) = delete;
    MountedDiscImage &operator=(const MountedDiscImage &) = delete;

    const QString &skipReason() const { return skipReason_; }
    // The mount point as the drive table lists it (no symbolic links).
    const QString &mountPoint() const { return mountPoint_; }
    // The letter, in lower case, the system's drive table gives the mounted
    // image; a null QChar when it lists none for it.
    QChar driveLetter() const;

private:
    QString skipReason_;
    QString mountPoint_;
    bool mounted_ = false;
};
