#pragma once

#include "platform/HostFiles.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class PowerLossModel;

// What a "crash" of the fake throws: the process dies there. It is no
// std::exception, so that no handler of the program takes it for an error.
struct SimulatedCrash {};

// The real files, with failures on demand, and a process of its own. Every
// call that changes something (a write, a flush, a rename, a replacement, a
// removal, a folder or a new file made) is a step, counted from 1:
// - at step `failAt` the call fails and changes nothing, as a permission, a
//   full disk or an I/O error would;
// - at step `crashAt` the process "dies": a write leaves half its bytes,
//   SimulatedCrash is thrown, and from then on nothing changes any more and
//   every lock is let go, as the operating system does for a dead process;
// - `atStep` is called before each step is made, with its number: another
//   program may act there.
// A rename whose source is in `failRenameFrom`, or a removal of a path in
// `failRemove`, fails too. Every rename asked (replacing or not) is
// recorded, failed or not. With a `model`, every step is told to it too.
//
// Its process is one of its own (a number no real process has), running
// until the fake crashes or goes; it is on this machine unless `host` or
// `boot` say otherwise, and its clock runs `clockOffsetMs` from the real one.
// `locksLockNothing` stands for a network share whose locks stay on each
// machine, `shared` and `reorders` for what its file system is; `lockTake` and `lockOpening` for a lock file that cannot be used.
class FakeHostFiles : public IHostFiles {
public:
    FakeHostFiles();
    ~FakeHostFiles() override;

    int failAt = 0;
    int crashAt = 0;
    std::function<void(int step)> atStep;
    QSet<QString> failRenameFrom;
    QSet<QString> failRemove;
    QList<QPair<QString, QString>> renames;
    PowerLossModel *model = nullptr;
    // Whether a flush reaches the real disk (a test of many power cuts needs
    // only its model told).
    bool flushesToDisk = true;

    std::optional<QString> host;
    std::optional<QString> boot;
    qint64 clockOffsetMs = 0;
    bool locksLockNothing = false;
    std::optional<IHostLock::Outcome> lockTake;
    std::optional<LockOpening::Problem> lockOpening;
    int lockOpeningError = 0;
    std::optional<bool> shared;
    std::optional<bool> reorders;

    // The steps asked so far.
    int steps() const { return steps_; }
    bool crashed() const { return crashed_; }
    // This fake's process ends, as after a crash, without another step.
    void die();

    bool isFile(const QString &hostPath) const override { return system_.isFile(hostPath); }
    bool exists(const QString &hostPath) const override { return system_.exists(hostPath); }
    std::size_t fileSize(const QString &hostPath) const override { return system_.fileSize(hostPath); }
    std::optional<FileIdentity> identity(const QString &hostPath) const override { return system_.identity(hostPath); }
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
    bool flush(std::span<const QString> files, std::span<const QString> folders) override;
    bool rename(const QString &from, const QString &to) override;
    bool replace(const QString &from, const QString &to) override;
    bool remove(const QString &hostPath) override;
    bool makeFolder(const QString &hostPath) override;
    std::unique_ptr<IOwnFile> createNew(const QString &hostPath, QByteArrayView bytes, int &error) override;
    LockOpening openLock(const QString &hostPath) override;
    bool mayBeShared(const QString &hostPath) const override;
    bool keepsRenameOrder(const QString &hostPath) const override;
    HostProcess self() const override;
    bool isRunning(const HostProcess &process) const override;
    qint64 nowMs() const override { return system_.nowMs() + clockOffsetMs; }

private:
    class Lock;
    class OwnFile;
    // Counts a step: false when it is to fail (or the process is dead);
    // throws at the crash.
    bool step(const std::function<void()> &atCrash = {});

    SystemHostFiles system_;
    int steps_ = 0;
    bool crashed_ = false;
    qint64 pid_;
    std::vector<Lock *> locks_;
};
