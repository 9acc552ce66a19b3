#include "platform/fake/FakeHostFiles.h"

#include <algorithm>

class FakeHostFiles::Lock : public IHostLock {
public:
    Lock(FakeHostFiles &owner, std::unique_ptr<IHostLock> real)
        : owner_(owner)
        , real_(std::move(real))
    {
        owner_.locks_.push_back(this);
    }
    ~Lock() override { std::erase(owner_.locks_, this); }

    bool take(Mode mode, std::chrono::milliseconds wait) override
    {
        return !owner_.crashed_ && real_->take(mode, wait);
    }
    void release() override { real_->release(); }

private:
    FakeHostFiles &owner_;
    std::unique_ptr<IHostLock> real_;
};

FakeHostFiles::FakeHostFiles() = default;
FakeHostFiles::~FakeHostFiles() = default;

bool FakeHostFiles::step(const std::function<void()> &atCrash)
{
    if (crashed_)
        return false;
    ++steps_;
    if (steps_ == crashAt) {
        if (atCrash)
            atCrash();
        crashed_ = true;
        for (Lock *lock : locks_)
            lock->release();
        throw SimulatedCrash();
    }
    return steps_ != failAt;
}

bool FakeHostFiles::write(const QString &hostPath, std::span<const QByteArrayView> pieces)
{
    const auto halfWritten = [&] {
        QByteArray all;
        for (const QByteArrayView piece : pieces)
            all += piece;
        const QByteArrayView half = QByteArrayView(all).first(all.size() / 2);
        system_.write(hostPath, {&half, 1});
    };
    return step(halfWritten) && system_.write(hostPath, pieces);
}

bool FakeHostFiles::rename(const QString &from, const QString &to)
{
    renames.append({from, to});
    return step() && !failRenameFrom.contains(from) && system_.rename(from, to);
}

bool FakeHostFiles::replace(const QString &from, const QString &to)
{
    renames.append({from, to});
    return step() && !failRenameFrom.contains(from) && system_.replace(from, to);
}

bool FakeHostFiles::remove(const QString &hostPath)
{
    return step() && !failRemove.contains(hostPath) && system_.remove(hostPath);
}

bool FakeHostFiles::makeFolder(const QString &hostPath)
{
    return step() && system_.makeFolder(hostPath);
}

bool FakeHostFiles::flush(std::span<const QString> hostPaths)
{
    return step() && system_.flush(hostPaths);
}

std::unique_ptr<IHostLock> FakeHostFiles::openLock(const QString &hostPath)
{
    std::unique_ptr<IHostLock> real = system_.openLock(hostPath);
    if (!real)
        return nullptr;
    return std::make_unique<Lock>(*this, std::move(real));
}
