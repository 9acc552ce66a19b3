/*
 * Reads the archive's files under a counted, nestable lock and changes them as journaled sets of
 * steps. The first hold of an ArchiveLock goes through begin, which takes the lock and then either
 * makes the writer file or waits until no writer is at work; inner holds mostly just count. The
 * last one to end gives back the writer file before the lock. A read remembers the last writer's
 * mark, and readArchive runs it again when that mark has moved. An ArchiveChange holds the lock
 * alone from its creation, collects steps while answering questions as if they were already made,
 * and hands them to the journal at commit.
 */
#include "store/Archive.h"

#include "platform/TextCodec.h"
#include "store/IniFile.h"
#include "store/Journal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// Whether a step puts the file at `path`.
auto isPutOf(QString path)
{
    return [path = std::move(path)](const journal::Step &step) {
        return step.kind == journal::Step::Kind::Put && step.path == path;
    };
}

using Clock = std::chrono::steady_clock;

void waitAMoment()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// A deadline already passed gives 0, never a negative wait.
std::chrono::milliseconds left(Clock::time_point deadline)
{
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// How many times a reader reads again when writers keep going through it.
constexpr int kRereads = 5;

} // namespace

// ---- Archive ----

Archive::Archive(ArchivePaths paths, IHostFiles &files, std::chrono::milliseconds lockWait)
    : paths_(std::move(paths))
    , files_(files)
    , lockWait_(lockWait)
{
}

Archive::~Archive() = default;

journal::Files Archive::journalFiles() const
{
    journal::Files names{paths_.root(), paths_.journalFile(), paths_.readyJournalFile(), paths_.finishedJournalFile(),
                         files_.self(), false, false, {}};
    // The maker and stillHeld are filled in only while this program holds the writer file. The
    // lambda keeps a bare pointer to that hold, so the names returned must not be used after
    // releaseWriterFile.
    if (writer_) {
        names.maker = writer_->record().maker;
        const writerfile::Hold *writer = writer_.get();
        names.stillHeld = [writer] { return writer->held(); };
    }
    // Asked once and kept for the life of the Archive, since journalFiles is called on each turn
    // of the waiting loops.
    if (!keepsOrder_) {
        keepsOrder_ = files_.keepsRenameOrder(paths_.root());
        // A data or tags folder of another disk (a link to it) keeps no
        // order with the root's.
        const std::optional<FileIdentity> root = files_.identity(paths_.root());
        // Without an identity for the root no folder can be compared with it, so the answer is
        // then no. A folder that is missing is passed over and does not count against it.
        oneDisk_ = root.has_value();
        for (const QString &folder : {paths_.dataFolder(), paths_.tagsFolder()}) {
            const std::optional<FileIdentity> identity = files_.identity(folder);
            if (identity && root && identity->device != root->device)
                oneDisk_ = false;
        }
    }
    names.reordering = !*keepsOrder_;
    names.oneOrderedDisk = *keepsOrder_ && oneDisk_;
    return names;
}

bool Archive::exists() const
{
    // Looked at without the lock (a folder that is no archive gets no lock
    // file): config.ini is away only while a change's journal is there, but
    // a change may end between the two looks, and the next one begin.
    for (int look = 0; look < 8; ++look) {
        if (files_.exists(paths_.configFile()) || journal::pending(files_, journalFiles()))
            return true;
    }
    return false;
}

void Archive::makeDataFolder()
{
    files_.makeFolder(paths_.dataFolder());
}

void Archive::makeTagsFolder()
{
    if (!files_.exists(paths_.tagsFolder()))
        files_.makeFolder(paths_.tagsFolder());
}

bool Archive::hasTagsFolder() const
{
    return files_.exists(paths_.tagsFolder());
}

bool Archive::mayBeShared() const
{
    if (!sharedFileSystem_)
        sharedFileSystem_ = files_.mayBeShared(paths_.root());
    return *sharedFileSystem_;
}

QByteArray Archive::stamp(Look look) const
{
    QByteArray stamp;
    const auto add = [&](const QString &path) {
        const std::optional<FileIdentity> identity = files_.identity(path);
        stamp += path.toUtf8() + '\n';
        // A missing file still leaves its path in the stamp, only without the line of numbers, so
        // its coming or going changes the stamp.
        if (identity)
            stamp += QByteArray::number(identity->device) + ' ' + QByteArray::number(identity->inode) + ' '
                + QByteArray::number(identity->size) + ' ' + QByteArray::number(identity->modifiedNs) + '\n';
    };
    add(paths_.configFile());
    for (const QString &folder : {paths_.dataFolder(), paths_.tagsFolder()}) {
        add(folder);
        if (look == Look::Quick)
            continue;
        QStringList names = files_.names(folder);
        // Sorted so that the same files give the same bytes in whatever order the folder lists
        // them.
        names.sort();
        for (const QString &name : names)
            add(folder + QLatin1Char('/') + name);
    }
    return stamp;
}

bool Archive::isFile(const QString &hostPath) const
{
    const ArchiveLock reading(*this, IHostLock::Mode::Shared);
    return files_.isFile(hostPath);
}

std::size_t Archive::fileSize(const QString &hostPath) const
{
    return files_.fileSize(hostPath);
}

std::optional<FileIdentity> Archive::identity(const QString &hostPath) const
{
    return files_.identity(hostPath);
}

std::size_t Archive::read(const QString &hostPath, const IHostFiles::Room &room) const
{
    const ArchiveLock reading(*this, IHostLock::Mode::Shared);
    const std::optional<std::size_t> size = files_.read(hostPath, room);
    if (!size)
        throwCannotOpen(hostPath);
    return *size;
}

// The hold counts are plain integers, so a helper thread must not take an ArchiveLock on the same
// Archive. The thread that started it keeps its own hold until the helper is done.
std::optional<std::size_t> Archive::readWhileHeld(const QString &hostPath, const IHostFiles::Room &room) const
{
    return files_.read(hostPath, room);
}

QByteArray Archive::readBytes(const QString &hostPath) const
{
    const ArchiveLock reading(*this, IHostLock::Mode::Shared);
    std::optional<QByteArray> bytes = readWhole(files_, hostPath);
    if (!bytes)
        throwCannotOpen(hostPath);
    return *std::move(bytes);
}

void Archive::readBytes(const QString &hostPath, RawBuffer<char> &into) const
{
    into.clear();
    // The room asked for is a total, while reserveMore takes what is needed beyond the size just
    // set: with 100 bytes used and a capacity of 300 it is asked for 200 more. The final size is
    // set once the read has ended.
    const std::size_t size = read(hostPath, [&into](std::size_t used, std::size_t capacity) {
        into.setSize(used);
        into.reserveMore(capacity - used);
        return into.data();
    });
    into.setSize(size);
}

QStringList Archive::readLines(const QString &hostPath) const
{
    return textcodec::splitLines(readBytes(hostPath));
}

void Archive::readBlocks(const QString &hostPath, std::vector<char> &buffer, const IHostFiles::Block &block) const
{
    const ArchiveLock reading(*this, IHostLock::Mode::Shared);
    // Only an empty buffer is sized here, to 256 KiB; one that the caller has sized already sets
    // the block size itself.
    if (buffer.empty())
        buffer.resize(256 * 1024);
    if (!files_.readBlocks(hostPath, buffer.data(), buffer.size(), block))
        throwCannotOpen(hostPath);
}

QByteArray Archive::readConfigBytes() const
{
    // Held over both the look and the read, so that config.ini cannot be moved away between them
    // by a writer the lock keeps out. The hold inside readBytes merely nests in this one.
    const ArchiveLock reading(*this, IHostLock::Mode::Shared);
    if (!files_.exists(paths_.configFile()))
        return {};
    return readBytes(paths_.configFile());
}

SnapshotIni Archive::readConfig() const
{
    return SnapshotIni(readConfigBytes());
}

// ---- The lock ----

void Archive::hold(IHostLock::Mode mode) const
{
    // Both are noted before the count goes up, because they decide what has to be done now and
    // what has to be undone on a failure. The count is raised before begin, so that a watcher
    // called from there which reads the archive nests instead of starting a second time.
    const bool wasFree = shared_ == 0 && exclusive_ == 0;
    const bool wasExclusive = exclusive_ > 0;
    (mode == IHostLock::Mode::Exclusive ? exclusive_ : shared_) += 1;
    try {
        if (wasFree)
            begin(mode);
        else if (mode == IHostLock::Mode::Exclusive && !wasExclusive)
            becomeWriter();
    } catch (...) {
        (mode == IHostLock::Mode::Exclusive ? exclusive_ : shared_) -= 1;
        // An ArchiveLock whose constructor throws never runs its destructor, so the count and the
        // lock are put back here. A failed first hold leaves nothing held; a failed turn from
        // reader to writer goes back to the shared lock of the read around it.
        if (wasFree)
            letGoOfEverything();
        else if (mode == IHostLock::Mode::Exclusive && !wasExclusive && lock_)
            lock_->take(IHostLock::Mode::Shared, lockWait_);
        throw;
    }
}

void Archive::letGo(IHostLock::Mode mode) const
{
    (mode == IHostLock::Mode::Exclusive ? exclusive_ : shared_) -= 1;
    if (shared_ == 0 && exclusive_ == 0) {
        letGoOfEverything();
    } else if (mode == IHostLock::Mode::Exclusive && exclusive_ == 0) {
        // Back to the read this change was made in, which sees it.
        releaseWriterFile();
        if (lock_)
            lock_->take(IHostLock::Mode::Shared, lockWait_);
        // This program's own change has moved the mark. Taking the new one keeps the outer read
        // from being judged torn by it, while torn_ still remembers a foreign writer seen earlier.
        mark_ = writerfile::lastMark(files_, paths_);
    }
}

void Archive::letGoOfEverything() const
{
    // The writer file goes first, while the lock still keeps other writers on this machine out.
    releaseWriterFile();
    if (lock_)
        lock_->release();
}

void Archive::begin(IHostLock::Mode mode) const
{
    // One deadline serves all the steps: with a wait of 5000 ms, a lock that took 3000 ms to get
    // leaves 2000 ms for the writer file or for a writer to finish.
    const Clock::time_point deadline = Clock::now() + lockWait_;
    openLock();
    takeLock(mode, deadline);
    if (mode == IHostLock::Mode::Exclusive) {
        takeWriterFile(deadline);
        return;
    }
    waitForNoWriter(deadline);
    // Read only after no writer is at work and no journal is pending, so that the mark belongs to
    // the state the read is about to see.
    mark_ = writerfile::lastMark(files_, paths_);
    torn_ = false;
}

// A write within this program's own read: the read is torn when another
// writer went through it before.
void Archive::becomeWriter() const
{
    const Clock::time_point deadline = Clock::now() + lockWait_;
    // Checked before this program writes anything, since its own change moves the mark and letGo
    // then replaces mark_. Without torn_, a foreign writer that had gone through the read would be
    // forgotten.
    if (!readStillWhole())
        torn_ = true;
    takeLock(IHostLock::Mode::Exclusive, deadline);
    takeWriterFile(deadline);
}

void Archive::openLock() const
{
    if (opening_)
        return;
    LockOpening opening = files_.openLock(paths_.lockFile());
    // NoFile is let through and leaves lock_ empty, which takeLock allows for readers alone. Other
    // problems raise before opening_ is set, so the next hold tries to open the lock again.
    if (opening.problem != LockOpening::Problem::None && opening.problem != LockOpening::Problem::NoFile)
        throw LockFileUnusable(opening.problem, opening.error, paths_.lockFile());
    lock_ = std::move(opening.lock);
    opening_ = std::move(opening);
}

ArchiveUser Archive::holderSeen(bool writing) const
{
    const writerfile::Seen seen = writerfile::look(files_, paths_.writerFile(), lease_);
    ArchiveUser holder;
    if (seen.state == writerfile::Seen::State::Live && seen.record) {
        holder.process = seen.record->maker;
        return holder;
    }
    // No writer at work: a writer is kept out by readers, a reader by a
    // writer about to make its file.
    holder.writing = !writing;
    return holder;
}

void Archive::takeLock(IHostLock::Mode mode, Clock::time_point deadline) const
{
    const bool writing = mode == IHostLock::Mode::Exclusive;
    if (!lock_) {
        // No lock file can be made here: nobody can write the archive from
        // this machine, and a reader relies on the writer file and on
        // looking again when it has done.
        if (writing)
            throwNotWritable(opening_->error);
        return;
    }
    switch (lock_->take(mode, left(deadline))) {
    case IHostLock::Outcome::Taken:
        return;
    case IHostLock::Outcome::Unsupported:
        throw LockFileUnusable::withoutLocks(paths_.lockFile());
    case IHostLock::Outcome::Busy:
        throw ArchiveBusy(writing, holderSeen(writing));
    }
}

void Archive::throwNotWritable(int error) const
{
    if (ArchiveNotWritable::says(error))
        throw ArchiveNotWritable(paths_.root(), error);
    throwCannotCreate(paths_.lockFile());
}

void Archive::takeWriterFile(Clock::time_point deadline) const
{
    writer_ = writerfile::Hold::take(files_, paths_, lease_, deadline);
    // Starts as unchanged; a recovery below or a commit later sets it, and releaseWriterFile
    // passes it on.
    changed_ = false;
    try {
        if (ownChanges_.before)
            ownChanges_.before();
        // Recovery has to come before clearLeftovers, which deletes by name and relies on no
        // journal being left that still needs those files. A failure in any of these steps gives
        // the writer file back before it is raised.
        if (journal::pending(files_, journalFiles())) {
            journal::recover(files_, journalFiles());
            changed_ = true;
        }
        clearLeftovers();
    } catch (...) {
        releaseWriterFile();
        throw;
    }
}

void Archive::releaseWriterFile() const
{
    if (!writer_)
        return;
    // The watcher is told while the writer file still stands, so no other writer that respects the
    // file can slip its change in before `after` has run.
    if (changed_ && ownChanges_.after)
        ownChanges_.after();
    writer_->release(changed_);
    writer_.reset();
}

void Archive::waitForNoWriter(Clock::time_point deadline) const
{
    using State = writerfile::Seen::State;
    for (;;) {
        const writerfile::Seen seen = writerfile::look(files_, paths_.writerFile(), lease_);
        const bool writerAtWork = seen.state == State::Live || seen.state == State::Unreadable;
        if (!writerAtWork) {
            if (!journal::pending(files_, journalFiles()))
                return;
            // The loop then looks afresh: recoverFirst gives up its exclusive hold before it
            // returns, and another writer may have begun, or even crashed, since.
            recoverFirst(deadline);
            continue;
        }
        // A writer file that cannot be read counts as a writer at work, but without a record the
        // error cannot name its maker.
        if (Clock::now() >= deadline) {
            ArchiveUser holder;
            if (seen.record)
                holder.process = seen.record->maker;
            throw ArchiveBusy(false, holder);
        }
        waitAMoment();
    }
}

// A change that a crash left half made, found by a reader: finished or
// taken back by the reader turned writer, before it reads.
void Archive::recoverFirst(Clock::time_point deadline) const
{
    if (!lock_)
        throw ArchiveHalfChanged(paths_.journalFile(), QString::fromLocal8Bit(std::strerror(opening_->error)));
    takeLock(IHostLock::Mode::Exclusive, deadline);
    try {
        // The repair itself happens in takeWriterFile, which finishes or takes back a pending
        // journal as its first work. Nothing else is changed here, so the writer file is released
        // at once and the lock made shared again.
        takeWriterFile(deadline);
    } catch (const ArchiveNotWritable &e) {
        // The archive cannot be written, so the half-made change has to stay. The reader is told
        // so instead of being given files from the middle of it.
        lock_->take(IHostLock::Mode::Shared, left(deadline));
        throw ArchiveHalfChanged(paths_.journalFile(), e.message());
    }
    releaseWriterFile();
    takeLock(IHostLock::Mode::Shared, deadline);
}

bool Archive::readStillWhole() const
{
    using State = writerfile::Seen::State;
    if (torn_)
        return false;
    // The writer file is looked at before the mark. In the other order, a writer finishing between
    // the two looks would go unseen: its mark not yet read, its file already gone.
    const State writer = writerfile::look(files_, paths_.writerFile(), lease_).state;
    if (writer == State::Live || writer == State::Unreadable || journal::pending(files_, journalFiles()))
        return false;
    return writerfile::lastMark(files_, paths_) == mark_;
}

void Archive::clearLeftovers() const
{
    // What a change cut short may have left beside its files (a single
    // write never takes the place of its file, a power cut may keep a name
    // the finished journal had cleared), and the making of a writer file
    // cut short: clutter only, since no journal is left now. With the
    // archive held for a change, nobody else is writing.
    const auto isLeftover = [](const QString &name) {
        return name.endsWith(QLatin1String(".verlindo-new")) || name.endsWith(QLatin1String(".verlindo-old"))
            || name.endsWith(QLatin1String(".verlindo-moving"));
    };
    // Names are appended straight to these folders, so root() has to end with a slash already; the
    // other two are given theirs here.
    for (const QString &folder : {paths_.root(), paths_.dataFolder() + QLatin1Char('/'),
                                  paths_.tagsFolder() + QLatin1Char('/')}) {
        for (const QString &name : files_.names(folder)) {
            // A half-made writer file is looked for in the root alone; the other endings are
            // cleared in all three folders.
            const bool writerLeftover = folder == paths_.root() && name.startsWith(QLatin1String("verlindo.writer-"))
                && name.endsWith(QLatin1String(".new"));
            if (isLeftover(name) || writerLeftover)
                files_.remove(folder + name);
        }
    }
}

ArchiveLock::ArchiveLock(const Archive &archive, IHostLock::Mode mode)
    : archive_(archive)
    , mode_(mode)
    , outermost_(archive.shared_ == 0 && archive.exclusive_ == 0)
{
    // outermost_ has been worked out by now, before hold raises the counts; afterwards no hold
    // would look like the first.
    archive_.hold(mode_);
}

ArchiveLock::~ArchiveLock()
{
    try {
        archive_.letGo(mode_);
    } catch (...) {
        // Letting go raises nothing a caller could act on; a process that
        // dies meanwhile leaves what the next one clears.
    }
}

bool ArchiveLock::whole() const
{
    // An inner hold answers yes, since only the outermost read can start again and must judge the
    // whole of it. A writer kept everyone else out, so it has nothing to check.
    return !outermost_ || mode_ == IHostLock::Mode::Exclusive || archive_.readStillWhole();
}

void readArchive(const Archive &archive, const std::function<void()> &read)
{
    // Attempts count from 0, so with kRereads at 5 `read` runs at most six times, with a pause
    // after each of the first five, before ArchiveBusy is raised.
    for (int attempt = 0;; ++attempt) {
        {
            // The hold ends with this inner block, before the pause below, so that a waiting
            // writer can get the lock in the meantime.
            const ArchiveLock reading(archive, IHostLock::Mode::Shared);
            if (!reading.outermost()) {
                read();
                return;
            }
            bool failed = false;
            try {
                read();
            } catch (const ArchiveBusy &) {
                // Being kept out is no sign of a torn read, and the wait for the lock is already
                // spent, so this is passed on without another attempt.
                throw;
            } catch (const FileError &) {
                // A file gone from under it is a writer's doing when one
                // went through: read again.
                if (reading.whole())
                    throw;
                failed = true;
            }
            if (!failed && reading.whole())
                return;
        }
        // `read` may have filled its results from a torn archive by now; they are of no use, and
        // each new run has to start them afresh.
        if (attempt >= kRereads)
            throw ArchiveBusy::changingAllTheTime();
        waitAMoment();
    }
}

// ---- A change ----

ArchiveChange::ArchiveChange(Archive &archive)
    : archive_(archive)
    , lock_(archive, IHostLock::Mode::Exclusive)
{
}

// Steps never committed are dropped here, leaving the files as they were, and lock_ then lets the
// archive go. It is defined in this file because journal::Step is only declared in the header.
ArchiveChange::~ArchiveChange() = default;

QByteArray ArchiveChange::configBytes() const
{
    // Bytes put earlier in this change come first, so that a second edit builds on the first
    // instead of undoing it.
    if (changedConfig_)
        return *changedConfig_;
    if (!config_)
        config_ = archive_.readConfigBytes();
    return *config_;
}

SnapshotIni ArchiveChange::config() const
{
    return SnapshotIni(configBytes());
}

void ArchiveChange::checkOwn(const QString &hostPath) const
{
    const QString &root = paths().root();
    // What follows the root is the name judged: with the root "/m/arch/", the path
    // "/m/arch/config.ini" is checked as "config.ini". A failure here is a caller's mistake, hence
    // a logic_error and not a FileError.
    if (!hostPath.startsWith(root) || !ArchivePaths::isArchiveFile(QStringView(hostPath).mid(root.size())))
        throw std::logic_error("not one of the archive's own files: " + hostPath.toStdString());
}

journal::Step &ArchiveChange::addPut(const QString &hostPath)
{
    checkOwn(hostPath);
    if (exists(hostPath) && !archive_.files_.isFile(hostPath))
        throwCannotCreate(hostPath);
    if (const auto same = putAt_.constFind(hostPath); same != putAt_.cend())
        return steps_[*same];
    journal::Step step;
    step.kind = journal::Step::Kind::Put;
    step.path = hostPath;
    // Asked before setPresent, which makes exists answer yes for this path from then on.
    step.existed = exists(hostPath);
    setPresent(hostPath, true);
    putAt_.insert(hostPath, steps_.size());
    steps_.push_back(std::move(step));
    // The reference points into steps_, so it is good only until another step is added.
    return steps_.back();
}

void ArchiveChange::put(const QString &hostPath, QByteArray bytes)
{
    journal::Step &step = addPut(hostPath);
    step.owned = std::move(bytes);
    // The view has to be taken after the bytes have moved into the step. It stays good when steps_
    // grows, because moving a QByteArray leaves its data at the same address.
    step.pieces = {QByteArrayView(step.owned)};
}

void ArchiveChange::put(const QString &hostPath, std::vector<QByteArrayView> pieces)
{
    journal::Step &step = addPut(hostPath);
    step.owned.clear();
    step.pieces = std::move(pieces);
}

void ArchiveChange::putConfig(const SnapshotIni &ini)
{
    putConfig(ini.serialize());
}

void ArchiveChange::putConfig(QByteArray bytes)
{
    // Compared with what this change read, when it read it: the same bytes
    // need no write.
    if (config_ && bytes == *config_ && exists(paths().configFile())) {
        std::erase_if(steps_, isPutOf(paths().configFile()));
        // Taking a step out shifts those behind it: of the puts config, a and b, a goes from index
        // 1 to 0. The map is therefore built again from what is left.
        putAt_.clear();
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            if (steps_[i].kind == journal::Step::Kind::Put)
                putAt_.insert(steps_[i].path, i);
        }
        // From here configBytes answers with the bytes first read, which are the ones that will
        // stand.
        changedConfig_.reset();
        return;
    }
    // Copied before the bytes are moved into the step, so that later calls of configBytes can
    // still give them.
    changedConfig_ = bytes;
    put(paths().configFile(), std::move(bytes));
}

void ArchiveChange::remove(const QString &hostPath)
{
    checkOwn(hostPath);
    if (!exists(hostPath))
        return;
    journal::Step step;
    step.kind = journal::Step::Kind::Remove;
    step.path = hostPath;
    steps_.push_back(std::move(step));
    setPresent(hostPath, false);
}

void ArchiveChange::move(const QString &from, const QString &to)
{
    checkOwn(from);
    checkOwn(to);
    if (!exists(from))
        return;
    // The question takes earlier steps into account: after remove("2"), a move from "3" to "2" is
    // accepted although the old file is still on the disk.
    if (exists(to))
        throwCannotRename(from, to);
    journal::Step step;
    step.kind = journal::Step::Kind::Move;
    step.path = from;
    step.to = to;
    steps_.push_back(std::move(step));
    setPresent(from, false);
    setPresent(to, true);
}

bool ArchiveChange::exists(const QString &hostPath) const
{
    const auto planned = planned_.constFind(hostPath);
    if (planned != planned_.cend())
        return *planned;
    // "/a/data/7.txt" is split into "/a/data/" and "7.txt"; the folder keeps its slash and is the
    // key of both asked_ and listed_.
    const qsizetype slash = hostPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = hostPath.left(slash + 1);
    auto listed = listed_.find(folder);
    // A few questions are a look each; past them, one listing answers all.
    if (listed == listed_.end() && ++asked_[folder] > 16) {
        // The first 16 questions about a folder look at the single file, the 17th lists it. The
        // listing is never refreshed: the archive is held alone meanwhile, and this change's own
        // steps are answered from planned_ above.
        const QStringList names = archive_.files_.names(folder);
        listed = listed_.insert(folder, QSet<QString>(names.cbegin(), names.cend()));
    }
    if (listed != listed_.end())
        return listed->contains(hostPath.mid(slash + 1));
    return archive_.files_.exists(hostPath);
}

void ArchiveChange::setPresent(const QString &hostPath, bool present)
{
    planned_.insert(hostPath, present);
}

void ArchiveChange::commit()
{
    // The steps are taken out first, so a second commit without new steps does nothing, even when
    // this one fails.
    std::vector<journal::Step> steps = std::move(steps_);
    steps_.clear();
    putAt_.clear();
    if (steps.empty())
        return;
    // Set before the journal runs, so that a change which fails partway is still released as one
    // that may have touched files.
    archive_.changed_ = true;
    journal::run(archive_.files_, archive_.journalFiles(), steps);
}

void editConfig(Archive &archive, const std::function<void(SnapshotIni &)> &edit)
{
    ArchiveChange change(archive);
    SnapshotIni ini = change.config();
    // When `edit` throws, commit is never reached and config.ini stays as it was. When it leaves
    // the bytes the same, putConfig adds no step and commit returns without writing.
    edit(ini);
    change.putConfig(ini);
    change.commit();
}
