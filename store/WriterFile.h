#pragma once

#include "platform/HostFiles.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class ArchivePaths;

// "verlindo.writer" beside config.ini: who holds the archive for a change.
// The lock file keeps out the programs of one machine; where a network
// share's locks stay on each machine, this file keeps out the other
// machines too. A writer makes it (only when nobody has it: see
// IHostFiles::createNew), naming its machine, boot and process and the end
// of its lease, renews the lease while it holds it, and at the end renames
// it "verlindo.written", which readers on other machines watch.
//
// A writer whose maker is gone is cleared by the next writer: on the
// maker's machine as soon as its process is no longer running (or the
// machine has booted again), on another machine once its lease has run out
// by more than the clocks of two machines may differ.
namespace writerfile {

struct Record {
    HostProcess maker;
    qint64 expiresMs = 0; // the end of the lease, on the maker's clock
    QByteArray token;     // this hold's own, never used again
};

QByteArray format(const Record &record);
// Nothing when the bytes are not a writer file's whole.
std::optional<Record> parse(const QByteArray &bytes);

struct Lease {
    std::chrono::milliseconds length{30000};
    std::chrono::milliseconds renewal{10000};
    // How far the clocks of two machines may be apart.
    std::chrono::milliseconds skew{30000};
};

// Whether the maker of `record` is known to be gone, seen from `files`.
bool isGone(const IHostFiles &files, const Record &record, const Lease &lease);

// What is at the writer file's name now.
struct Seen {
    enum class State {
        None,       // nothing
        Live,       // a maker that is, or may be, at work
        Gone,       // a maker known to be gone
        Unreadable  // something that is no writer file: never cleared by itself
    };
    State state = State::None;
    std::optional<Record> record;
    QByteArray bytes;
};
Seen look(const IHostFiles &files, const QString &path, const Lease &lease);

// The mark the last writer left: the bytes of "verlindo.written", empty when
// there is none.
QByteArray lastMark(const IHostFiles &files, const ArchivePaths &paths);

// The archive held for a change by this process: its writer file, its lease
// renewed in a thread of its own until it is let go.
class Hold {
public:
    // Makes the writer file, waiting until `deadline` while a live writer
    // has it and clearing one whose maker is gone. Raises ArchiveBusy when
    // the wait ends, ArchiveNotWritable when no file can be made here.
    static std::unique_ptr<Hold> take(IHostFiles &files, const ArchivePaths &paths, const Lease &lease,
                                      std::chrono::steady_clock::time_point deadline);
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

    const Record &record() const { return record_; }
    // Whether the writer file is this hold's still: another machine may
    // clear it when this process was stopped longer than its lease.
    bool held() const;
    // Lets go: the file renamed "verlindo.written" when the archive was
    // changed, removed when it was not.
    void release(bool changed);

private:
    Hold(IHostFiles &files, const ArchivePaths &paths, const Lease &lease, Record record,
         std::unique_ptr<IOwnFile> file);
    void renewWhileHeld();
    void stopRenewing();

    IHostFiles &files_;
    QString path_;
    QString written_;
    Lease lease_;
    Record record_;
    std::unique_ptr<IOwnFile> file_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool released_ = false;
    std::thread renewer_;
};

} // namespace writerfile
