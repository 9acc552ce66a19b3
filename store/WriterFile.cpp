/*
 * Lets one process at a time write to the archive: the right to write is a file that names its
 * maker and the time its lease ends. Hold::take tries to create it, and look and isGone judge one
 * that is in the way: if its maker is gone, clearGone clears it, otherwise take waits until the
 * deadline. While the file is held, a thread keeps moving the lease's end on; release stops that
 * thread before it removes the file or turns it into the mark that lastMark returns.
 */
#include "store/WriterFile.h"

#include "store/ArchiveErrors.h"
#include "store/ArchivePaths.h"

#include <QList>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>

namespace writerfile {

namespace {

const QByteArray kHeader = QByteArrayLiteral("verlindo-writer 1");

QByteArray field(const QByteArray &name, const QByteArray &value)
{
    return name + ' ' + value + '\n';
}

QByteArray encoded(const QString &text)
{
    // A line break in a name becomes %0A, so a value can never add a line and upset the count
    // parse relies on.
    return QUrl::toPercentEncoding(text);
}

// The lease's end with a fixed width, so that a renewal rewrites the file
// in place at the same size.
QByteArray fixedNumber(qint64 value)
{
    return QByteArray::number(value).rightJustified(20, '0');
}

std::chrono::steady_clock::time_point now()
{
    return std::chrono::steady_clock::now();
}

void waitAMoment()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

QByteArray newToken()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
}

// Clears a writer file whose maker is gone, as `seen` saw it. Only the one
// who made the break file may, so that two writers that found it gone at
// once do not both clear it, the second one clearing the file the first
// has made since.
// True when it is gone now.
bool clearGone(IHostFiles &files, const ArchivePaths &paths, const Seen &seen, const Lease &lease)
{
    Record breaker;
    breaker.maker = files.self();
    breaker.expiresMs = files.nowMs() + lease.length.count();
    breaker.token = newToken();
    int error = 0;
    const std::unique_ptr<IOwnFile> breaking = files.createNew(paths.breakFile(), format(breaker), error);
    if (!breaking) {
        if (error != EEXIST && error != ENOENT)
            throwCannotCreate(paths.breakFile());
        // Another writer is clearing it, or died doing so.
        if (look(files, paths.breakFile(), lease).state == Seen::State::Gone)
            files.remove(paths.breakFile());
        return false;
    }
    const Seen again = look(files, paths.writerFile(), lease);
    // The bytes must still be those first seen: a renewal changes the lease's end, a new maker the
    // token. A file that has taken the old one's place by this second look is left alone.
    const bool cleared = again.state == Seen::State::Gone && again.bytes == seen.bytes
        && files.remove(paths.writerFile());
    files.remove(paths.breakFile());
    return cleared;
}

} // namespace

QByteArray format(const Record &record)
{
    return kHeader + '\n' + field("host", encoded(record.maker.host)) + field("machine", encoded(record.maker.machine))
        + field("boot", encoded(record.maker.boot)) + field("pid", QByteArray::number(record.maker.pid))
        + field("started", QByteArray::number(record.maker.started)) + field("expires", fixedNumber(record.expiresMs))
        + field("token", record.token) + "end\n";
}

std::optional<Record> parse(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    static const char *const kNames[] = {"host", "machine", "boot", "pid", "started", "expires", "token"};
    constexpr qsizetype kFields = 7;
    // Seven fields, the header, "end" and the empty piece after the last LF make 10 pieces. A file
    // cut short lacks some of them and is refused.
    if (lines.size() != kFields + 3 || lines[0] != kHeader || lines[kFields + 1] != "end" || !lines.last().isEmpty())
        return std::nullopt;
    QList<QByteArray> values;
    for (qsizetype i = 0; i < kFields; ++i) {
        const QByteArray &line = lines[i + 1];
        const QByteArray name(kNames[i]);
        if (!line.startsWith(name + ' '))
            return std::nullopt;
        values.append(line.mid(name.size() + 1));
    }
    Record record;
    bool pid = false;
    bool started = false;
    bool expires = false;
    record.maker.host = QUrl::fromPercentEncoding(values[0]);
    record.maker.machine = QUrl::fromPercentEncoding(values[1]);
    record.maker.boot = QUrl::fromPercentEncoding(values[2]);
    record.maker.pid = values[3].toLongLong(&pid);
    record.maker.started = values[4].toULongLong(&started);
    record.expiresMs = values[5].toLongLong(&expires);
    record.token = values[6];
    if (!pid || !started || !expires || record.token.isEmpty())
        return std::nullopt;
    return record;
}

bool isGone(const IHostFiles &files, const Record &record, const Lease &lease)
{
    const HostProcess self = files.self();
    // On this machine the process itself is asked, whatever the lease says: one still running is
    // not gone even if its renewals are late. A maker elsewhere can only be judged by time: with
    // an end at 100000 and a skew of 5000, it is gone from 105001 on.
    if (record.maker.onMachineOf(self))
        return !record.maker.inBootOf(self) || !files.isRunning(record.maker);
    return files.nowMs() > record.expiresMs + lease.skew.count();
}

Seen look(const IHostFiles &files, const QString &path, const Lease &lease)
{
    Seen seen;
    if (!files.exists(path))
        return seen;
    const std::optional<QByteArray> bytes = readWhole(files, path);
    seen.bytes = bytes.value_or(QByteArray());
    seen.record = bytes ? parse(*bytes) : std::nullopt;
    if (seen.record) {
        seen.state = isGone(files, *seen.record, lease) ? Seen::State::Gone : Seen::State::Live;
        return seen;
    }
    // No writer file's whole: left by a power cut on a file system that
    // could not make it whole first, or by a hand. Gone once it is older
    // than any lease.
    const std::optional<FileIdentity> identity = files.identity(path);
    // Nanoseconds become milliseconds. With a lease of 30000 and a skew of 5000, the file must be
    // more than 35000 old; without an identity its age is unknown and it stays Unreadable.
    const qint64 ageMs = identity ? files.nowMs() - identity->modifiedNs / 1000000 : 0;
    seen.state = identity && ageMs > (lease.length + lease.skew).count() ? Seen::State::Gone : Seen::State::Unreadable;
    return seen;
}

QByteArray lastMark(const IHostFiles &files, const ArchivePaths &paths)
{
    return readWhole(files, paths.writtenFile()).value_or(QByteArray());
}

// ---- Hold ----

Hold::Hold(IHostFiles &files, const ArchivePaths &paths, const Lease &lease, Record record,
           std::unique_ptr<IOwnFile> file)
    : files_(files)
    , path_(paths.writerFile())
    , written_(paths.writtenFile())
    , lease_(lease)
    , record_(std::move(record))
    , file_(std::move(file))
{
    renewer_ = std::thread([this] { renewWhileHeld(); });
}

Hold::~Hold()
{
    release(false);
}

std::unique_ptr<Hold> Hold::take(IHostFiles &files, const ArchivePaths &paths, const Lease &lease,
                                 std::chrono::steady_clock::time_point deadline)
{
    Record record;
    record.maker = files.self();
    record.token = newToken();
    for (;;) {
        // Set anew for each try, so that time spent waiting does not shorten the lease; the token
        // stays the same.
        record.expiresMs = files.nowMs() + lease.length.count();
        int error = 0;
        std::unique_ptr<IOwnFile> file = files.createNew(paths.writerFile(), format(record), error);
        if (file)
            return std::unique_ptr<Hold>(new Hold(files, paths, lease, std::move(record), std::move(file)));
        if (error != EEXIST && error != ENOENT) {
            if (ArchiveNotWritable::says(error))
                throw ArchiveNotWritable(paths.root(), error);
            throwCannotCreate(paths.writerFile());
        }
        const Seen seen = look(files, paths.writerFile(), lease);
        switch (seen.state) {
        case Seen::State::None:
            continue;
        case Seen::State::Gone:
            if (clearGone(files, paths, seen, lease))
                continue;
            break;
        case Seen::State::Live:
        case Seen::State::Unreadable:
            // Looked at only after a try, so a deadline already past still allows one. An
            // unreadable file leaves the holder unnamed.
            if (now() >= deadline) {
                ArchiveUser holder;
                if (seen.record)
                    holder.process = seen.record->maker;
                throw ArchiveBusy(true, holder);
            }
            break;
        }
        waitAMoment();
    }
}

bool Hold::held() const
{
    return file_->isAt(path_);
}

void Hold::renewWhileHeld()
{
    std::unique_lock<std::mutex> hold(lock_);
    // wait_for gives false when the renewal time has run out and true once stop_ is set, so the
    // loop renews until it is stopped. The lock is held during the rewrite, so stopRenewing waits
    // for one under way.
    while (!wake_.wait_for(hold, lease_.renewal, [this] { return stop_; })) {
        record_.expiresMs = files_.nowMs() + lease_.length.count();
        file_->rewrite(format(record_));
    }
}

void Hold::stopRenewing()
{
    {
        // Set under the lock, or the wake-up could fall between the renewer's look at stop_ and
        // its sleep and be lost. The lock is let go before join, as the renewer needs it to leave
        // its wait.
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (renewer_.joinable())
        renewer_.join();
}

void Hold::release(bool changed)
{
    if (released_)
        return;
    released_ = true;
    stopRenewing();
    // Asked once the thread has ended, so no renewal follows the rename or removal. If this Hold's
    // file no longer stands at the path, whatever is there belongs to another and is not touched.
    if (!held())
        return;
    if (changed)
        files_.replace(path_, written_);
    else
        files_.remove(path_);
}

} // namespace writerfile
