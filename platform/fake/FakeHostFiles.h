#pragma once

#include "platform/HostFiles.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <vector>

// What a "crash" of the fake throws: the process dies there. It is no
// std::exception, so that no handler of the program takes it for an error.
struct SimulatedCrash {};

// The real files, with failures on demand. Every call that changes
// something (a write, a flush, a rename, a replacement, a removal, a folder
// made) is a step, counted from 1:
// - at step `failAt` the call fails and changes nothing, as a permission, a
//   full disk or an I/O error would;
// - at step `crashAt` the process "dies": a write leaves half its bytes,
//   SimulatedCrash is thrown, and from then on nothing changes any more and
//   every lock is let go, as the operating system does for a dead process.
// A rename whose source is in `failRenameFrom`, or a removal of a path in
// `failRemove`, fails too. Every rename asked (replacing or not) is
// recorded, failed or not.
class FakeHostFiles : public IHostFiles {
public:
    FakeHostFiles();
    ~FakeHostFiles() override;

    int failAt = 0;
    int crashAt = 0;
    QSet<QString> failRenameFrom;
    QSet<QString> failRemove;
    QList<QPair<QString, QString>> renames;

    // The steps asked so far.
    int steps() const { return steps_; }
    bool crashed() const { return crashed_; }

    bool isFile(const QString &hostPath) const override { return system_.isFile(hostPath); }
    bool exists(const QString &hostPath) const override { return system_.exists(hostPath); }
    std::size_t fileSize(const QString &hostPath) const override { return system_.fileSize(hostPath); }
    QString linkTarget(const QString &hostPath) const override { return system_.linkTarget(hostPath); }
    QStringList names(const QString &folder) const override { return system_.names(folder); }
    std::optional<std::size_t> read(const QString &hostPath, const Room &room) const override
    {
        return system_.read(hostPath, room);
    }
    bool readBlocks(const QString &hostPath, char *buffer, std::size_t size, const Block &block) const override
    {
        return system_.readBlocks(hostPath, buffer, size, block);
    }
    bool write(const QString &hostPath, std::span<const QByteArrayView> pieces) override;
    bool flush(std::span<const QString> hostPaths) override;
    bool rename(const QString &from, const QString &to) override;
    bool replace(const QString &from, const QString &to) override;
    bool remove(const QString &hostPath) override;
    bool makeFolder(const QString &hostPath) override;
    std::unique_ptr<IHostLock> openLock(const QString &hostPath) override;

private:
    class Lock;
    // Counts a step: false when it is to fail (or the process is dead);
    // throws at the crash.
    bool step(const std::function<void()> &atCrash = {});

    SystemHostFiles system_;
    int steps_ = 0;
    bool crashed_ = false;
    std::vector<Lock *> locks_;
};
