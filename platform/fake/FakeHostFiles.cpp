/*
 * Passes file operations to the real system through a gate, step(), which counts them and can fail
 * them or end the fake process. A changing call goes through step(), then the real operation, and
 * tells the model only once that has succeeded. Locks and own files are wrapped so that they obey
 * the crashed state as well. The process numbers of living fakes sit in one set shared by all
 * instances, which lets one fake ask whether another still runs.
 */
#include "platform/fake/FakeHostFiles.h"

#include "platform/fake/PowerLossModel.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace {

// The fakes' processes: numbers above any a real process gets, each running
// while its fake lives and has not crashed.
constexpr qint64 kFirstFakePid = 100'000'000;
std::atomic<qint64> nextFakePid{kFirstFakePid};

// Guards the set below, which fakes on different threads may use at once.
std::mutex &runningLock()
{
    static std::mutex lock;
    return lock;
}

std::set<qint64> &running()
{
    static std::set<qint64> pids;
    return pids;
}

QByteArray joined(std::span<const QByteArrayView> pieces)
{
    QByteArray all;
    for (const QByteArrayView piece : pieces)
        all += piece;
    return all;
}

} // namespace

// Registers itself with its owner so that die() can release it, and unregisters on destruction. It
// holds a reference, so the owner must outlive it.
class FakeHostFiles::Lock : public IHostLock {
public:
    Lock(FakeHostFiles &owner, std::unique_ptr<IHostLock> real)
        : owner_(owner)
        , real_(std::move(real))
    {
        owner_.locks_.push_back(this);
    }
    ~Lock() override { std::erase(owner_.locks_, this); }

    // The order matters: a dead process gets no lock, then a scripted outcome wins, then
    // locksLockNothing reports success without touching the real lock. Two fakes can thus both
    // believe they hold it.
    Outcome take(Mode mode, std::chrono::milliseconds wait) override
    {
        if (owner_.crashed_)
            return Outcome::Busy;
        if (owner_.lockTake)
            return *owner_.lockTake;
        if (owner_.locksLockNothing)
            return Outcome::Taken;
        return real_->take(mode, wait);
    }
    void release() override { real_->release(); }

private:
    FakeHostFiles &owner_;
    std::unique_ptr<IHostLock> real_;
};

class FakeHostFiles::OwnFile : public IOwnFile {
public:
    OwnFile(FakeHostFiles &owner, std::unique_ptr<IOwnFile> real)
        : owner_(owner)
        , real_(std::move(real))
    {
    }
    // Not a step: a lease renewed now and then, whenever the time comes.
    bool rewrite(QByteArrayView bytes) override { return !owner_.crashed_ && real_->rewrite(bytes); }
    bool isAt(const QString &hostPath) const override { return real_->isAt(hostPath); }

private:
    FakeHostFiles &owner_;
    std::unique_ptr<IOwnFile> real_;
};

FakeHostFiles::FakeHostFiles()
    : pid_(nextFakePid++)
{
    const std::lock_guard<std::mutex> hold(runningLock());
    running().insert(pid_);
}

FakeHostFiles::~FakeHostFiles()
{
    const std::lock_guard<std::mutex> hold(runningLock());
    running().erase(pid_);
}

// Releases the real locks but leaves them registered, since their wrappers still exist and
// unregister themselves later. The destructor's second erase of the number does nothing.
void FakeHostFiles::die()
{
    crashed_ = true;
    for (Lock *lock : locks_)
        lock->release();
    const std::lock_guard<std::mutex> hold(runningLock());
    running().erase(pid_);
}

bool FakeHostFiles::step(const std::function<void()> &atCrash)
{
    if (crashed_)
        return false;
    // Counting starts at 1, so the default 0 in failAt and crashAt matches no step. atStep runs
    // before both are compared, so it acts even at a step that then crashes or fails.
    ++steps_;
    if (atStep)
        atStep(steps_);
    if (steps_ == crashAt) {
        if (atCrash)
            atCrash();
        // The process must be dead before the throw, so that destructors and handlers run during
        // unwinding can change nothing more through step().
        die();
        throw SimulatedCrash();
    }
    return steps_ != failAt;
}

bool FakeHostFiles::write(const QString &hostPath, std::span<const QByteArrayView> pieces)
{
    // Runs only at the crash step. Half is rounded down: 5 joined bytes leave 2 in the file.
    const auto halfWritten = [&] {
        const QByteArray all = joined(pieces);
        const QByteArrayView half = QByteArrayView(all).first(all.size() / 2);
        system_.write(hostPath, {&half, 1});
    };
    if (!step(halfWritten) || !system_.write(hostPath, pieces))
        return false;
    if (model)
        model->written(hostPath, joined(pieces));
    return true;
}

bool FakeHostFiles::rename(const QString &from, const QString &to)
{
    renames.append({from, to});
    // step() is asked first, so a rename refused by failRenameFrom still uses up a step number.
    if (!step() || failRenameFrom.contains(from) || !system_.rename(from, to))
        return false;
    if (model)
        model->renamed(from, to);
    return true;
}

bool FakeHostFiles::replace(const QString &from, const QString &to)
{
    renames.append({from, to});
    if (!step() || failRenameFrom.contains(from) || !system_.replace(from, to))
        return false;
    if (model)
        model->renamed(from, to);
    return true;
}

bool FakeHostFiles::remove(const QString &hostPath)
{
    if (!step() || failRemove.contains(hostPath) || !system_.remove(hostPath))
        return false;
    if (model)
        model->removed(hostPath);
    return true;
}

bool FakeHostFiles::makeFolder(const QString &hostPath)
{
    // Looked up before the folder is made, as afterwards it would exist either way. The model
    // hears only of new folders.
    const bool there = system_.exists(hostPath);
    if (!step() || !system_.makeFolder(hostPath))
        return false;
    if (model && !there)
        model->madeFolder(hostPath);
    return true;
}

bool FakeHostFiles::flush(std::span<const QString> files, std::span<const QString> folders)
{
    // Set at each call, so a test may change flushesToDisk between steps.
    system_.setFlushes(flushesToDisk);
    if (!step() || !system_.flush(files, folders))
        return false;
    if (model)
        model->flushed(std::vector<QString>(files.begin(), files.end()),
                       std::vector<QString>(folders.begin(), folders.end()));
    return true;
}

std::unique_ptr<IOwnFile> FakeHostFiles::createNew(const QString &hostPath, QByteArrayView bytes, int &error)
{
    if (!step()) {
        // A failed step never reaches the real call that would fill in the error, so an I/O error
        // is reported here.
        error = EIO;
        return nullptr;
    }
    system_.setFlushes(flushesToDisk);
    std::unique_ptr<IOwnFile> real = system_.createNew(hostPath, bytes, error);
    if (!real)
        return nullptr;
    if (model)
        model->madeWhole(hostPath, bytes.toByteArray());
    return std::make_unique<OwnFile>(*this, std::move(real));
}

// Opening a lock is not counted as a step. A scripted problem is returned before the disk is
// touched.
LockOpening FakeHostFiles::openLock(const QString &hostPath)
{
    if (lockOpening) {
        LockOpening refused;
        refused.problem = *lockOpening;
        refused.error = lockOpeningError;
        return refused;
    }
    const bool there = system_.exists(hostPath);
    LockOpening opening = system_.openLock(hostPath);
    // A lock file that was not there before is told to the model as a new, empty file.
    if (model && !there && opening.lock)
        model->madeWhole(hostPath, QByteArray());
    if (opening.lock)
        opening.lock = std::make_unique<Lock>(*this, std::move(opening.lock));
    return opening;
}

bool FakeHostFiles::mayBeShared(const QString &hostPath) const
{
    return shared ? *shared : system_.mayBeShared(hostPath);
}

bool FakeHostFiles::keepsRenameOrder(const QString &hostPath) const
{
    // The setting is the opposite of the answer: reorders set to true returns false.
    return reorders ? !*reorders : system_.keepsRenameOrder(hostPath);
}

HostProcess FakeHostFiles::self() const
{
    HostProcess process = system_.self();
    if (host)
        process.host = *host;
    if (boot)
        process.boot = *boot;
    process.pid = pid_;
    // The start time can be the same for all fakes because their process numbers already differ.
    process.started = 1;
    return process;
}

bool FakeHostFiles::isRunning(const HostProcess &process) const
{
    // Numbers below the fakes' range belong to real processes, which the system must judge.
    if (process.pid < kFirstFakePid)
        return system_.isRunning(process);
    const std::lock_guard<std::mutex> hold(runningLock());
    return running().count(process.pid) > 0;
}
