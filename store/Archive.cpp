#include "store/Archive.h"

#include "platform/TextCodec.h"
#include "store/IniFile.h"
#include "store/Journal.h"


#include <algorithm>

namespace {

journal::Files journalFiles(const ArchivePaths &paths)
{
    return {paths.root(), paths.journalFile(), paths.finishedJournalFile()};
}

// Whether a step puts the file at `path` (a link's final target).
auto isPutOf(QString path)
{
    return [path = std::move(path)](const journal::Step &step) {
        return step.kind == journal::Step::Kind::Put && step.path == path;
    };
}

} // namespace

ArchiveBusy::ArchiveBusy(bool writing)
    : FileError(QStringLiteral("L'archivio è occupato da un altro programma che lo sta modificando (un'altra "
                               "finestra di Verlindo o verlindo-cli). Riprova tra qualche istante")
                + (writing ? QStringLiteral(": nulla è stato scritto.") : QStringLiteral(".")))
{
}

// ---- Archive ----

Archive::Archive(ArchivePaths paths, IHostFiles &files, std::chrono::milliseconds lockWait)
    : paths_(std::move(paths))
    , files_(files)
    , lockWait_(lockWait)
{
}

Archive::~Archive() = default;

bool Archive::exists() const
{
    return files_.exists(paths_.configFile()) || journal::pending(files_, journalFiles(paths_));
}

void Archive::makeDataFolder()
{
    files_.makeFolder(paths_.dataFolder());
}

void Archive::makeTagsFolder()
{
    files_.makeFolder(paths_.tagsFolder());
}

bool Archive::hasTagsFolder() const
{
    return files_.exists(paths_.tagsFolder());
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

std::size_t Archive::read(const QString &hostPath, const IHostFiles::Room &room) const
{
    const ArchiveLock reading(*this, IHostLock::Mode::Shared);
    const std::optional<std::size_t> size = files_.read(hostPath, room);
    if (!size)
        throwCannotOpen(hostPath);
    return *size;
}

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
    if (buffer.empty())
        buffer.resize(256 * 1024);
    if (!files_.readBlocks(hostPath, buffer.data(), buffer.size(), block))
        throwCannotOpen(hostPath);
}

QByteArray Archive::readConfigBytes() const
{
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
    const bool wasFree = shared_ == 0 && exclusive_ == 0;
    const bool wasExclusive = exclusive_ > 0;
    (mode == IHostLock::Mode::Exclusive ? exclusive_ : shared_) += 1;
    try {
        if (wasFree) {
            takeLock(mode);
            if (journal::pending(files_, journalFiles(paths_))) {
                if (mode == IHostLock::Mode::Shared)
                    takeLock(IHostLock::Mode::Exclusive);
                recover();
                if (mode == IHostLock::Mode::Shared)
                    takeLock(IHostLock::Mode::Shared);
            }
            clearLeftovers();
        } else if (mode == IHostLock::Mode::Exclusive && !wasExclusive) {
            takeLock(IHostLock::Mode::Exclusive);
        }
    } catch (...) {
        letGo(mode);
        throw;
    }
}

void Archive::letGo(IHostLock::Mode mode) const
{
    (mode == IHostLock::Mode::Exclusive ? exclusive_ : shared_) -= 1;
    if (!lock_)
        return;
    if (shared_ == 0 && exclusive_ == 0)
        lock_->release();
    else if (mode == IHostLock::Mode::Exclusive && exclusive_ == 0)
        lock_->take(IHostLock::Mode::Shared, lockWait_);
}

void Archive::takeLock(IHostLock::Mode mode) const
{
    if (!lockOpened_) {
        lockOpened_ = true;
        lock_ = files_.openLock(paths_.lockFile());
    }
    const bool writing = mode == IHostLock::Mode::Exclusive;
    if (!lock_) {
        // A folder nobody can write to (a disc) can be read without a lock;
        // a writer could not write there anyway.
        if (writing)
            throwCannotCreate(paths_.lockFile());
        return;
    }
    if (!lock_->take(mode, lockWait_))
        throw ArchiveBusy(writing);
}

void Archive::clearLeftovers() const
{
    // What a single write cut short may have left: it never took its file's
    // place, so it is only clutter. With the lock held, shared or not, nobody
    // is writing now.
    for (const QString &path : {paths_.configFile(), paths_.autoFolderList()}) {
        const QString staged = journal::stagingName(path);
        if (files_.exists(staged))
            files_.remove(staged);
    }
}

void Archive::recover() const
{
    journal::recover(files_, journalFiles(paths_));
}

ArchiveLock::ArchiveLock(const Archive &archive, IHostLock::Mode mode)
    : archive_(archive)
    , mode_(mode)
{
    archive_.hold(mode_);
}

ArchiveLock::~ArchiveLock()
{
    archive_.letGo(mode_);
}

void ArchiveLock::makeExclusive()
{
    if (mode_ == IHostLock::Mode::Exclusive)
        return;
    archive_.hold(IHostLock::Mode::Exclusive);
    archive_.letGo(IHostLock::Mode::Shared);
    mode_ = IHostLock::Mode::Exclusive;
}

// ---- A change ----

ArchiveChange::ArchiveChange(Archive &archive)
    : archive_(archive)
    , lock_(archive, IHostLock::Mode::Exclusive)
{
}

ArchiveChange::~ArchiveChange() = default;

QByteArray ArchiveChange::configBytes() const
{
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

journal::Step &ArchiveChange::addPut(const QString &hostPath)
{
    const QString target = archive_.files_.linkTarget(hostPath);
    if (exists(target) && !archive_.files_.isFile(target))
        throwCannotCreate(hostPath);
    const auto same = std::find_if(steps_.begin(), steps_.end(), isPutOf(target));
    if (same != steps_.end())
        return *same;
    journal::Step step;
    step.kind = journal::Step::Kind::Put;
    step.path = target;
    step.existed = exists(target);
    setPresent(target, true);
    steps_.push_back(std::move(step));
    return steps_.back();
}

void ArchiveChange::put(const QString &hostPath, QByteArray bytes)
{
    journal::Step &step = addPut(hostPath);
    step.owned = std::move(bytes);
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
        std::erase_if(steps_, isPutOf(archive_.files_.linkTarget(paths().configFile())));
        changedConfig_.reset();
        return;
    }
    changedConfig_ = bytes;
    put(paths().configFile(), std::move(bytes));
}

void ArchiveChange::remove(const QString &hostPath)
{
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
    if (!exists(from))
        return;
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
    const qsizetype slash = hostPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = hostPath.left(slash + 1);
    auto listed = listed_.find(folder);
    // A few questions are a look each; past them, one listing answers all.
    if (listed == listed_.end() && ++asked_[folder] > 16) {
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
    std::vector<journal::Step> steps = std::move(steps_);
    steps_.clear();
    journal::run(archive_.files_, journalFiles(paths()), steps);
}

void editConfig(Archive &archive, const std::function<void(SnapshotIni &)> &edit)
{
    ArchiveChange change(archive);
    SnapshotIni ini = change.config();
    edit(ini);
    change.putConfig(ini);
    change.commit();
}
