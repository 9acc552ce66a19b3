#include "ui/ArchiveWatch.h"

#include "store/Archive.h"

#include <QMetaObject>
#include <QPointer>

#include <chrono>

namespace {

// Long enough for a change of many files to end before it is looked at.
constexpr std::chrono::milliseconds kSettle{300};
constexpr std::chrono::milliseconds kPoll{3000};
// Every file once in so many looks.
constexpr int kQuickLooksPerWhole = 10;

} // namespace

ArchiveWatch::ArchiveWatch(Archive &archive, std::function<void()> changed, QObject *parent)
    : QObject(parent)
    , archive_(archive)
    , changed_(std::move(changed))
{
    // A change of this program's own, made on what the window shows, keeps
    // it shown, every file looked at again; one made on what another program
    // changed before leaves that news standing.
    archive_.watchOwnChanges({[this] { quickBeforeOwnChange_ = archive_.stamp(Archive::Look::Quick); },
                              [this] {
                                  if (shownQuick_.isNull() || quickBeforeOwnChange_ != shownQuick_)
                                      return;
                                  shownQuick_ = archive_.stamp(Archive::Look::Quick);
                                  shownWhole_.clear();
                                  ++generation_;
                              }});
    settle_.setSingleShot(true);
    settle_.setInterval(kSettle);
    connect(&settle_, &QTimer::timeout, this, [this] { lookAtEveryFile(); });
    poll_.setInterval(kPoll);
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (!lookQuickly() && ++quickLooks_ % kQuickLooksPerWhole == 0)
            lookAtEveryFile();
    });
    const auto soon = [this] { settle_.start(); };
    connect(&folders_, &QFileSystemWatcher::directoryChanged, this, soon);
    connect(&folders_, &QFileSystemWatcher::fileChanged, this, soon);
}

ArchiveWatch::~ArchiveWatch()
{
    archive_.watchOwnChanges({});
    stopLooking();
}

void ArchiveWatch::stopLooking()
{
    if (looking_.joinable())
        looking_.join();
}

void ArchiveWatch::loaded(const QByteArray &quickStamp)
{
    shownQuick_ = quickStamp;
    shownWhole_.clear();
    ++generation_;
    told_ = false;
    poll_.start();
    // Once the window is up: the folders watched (a change since the load is
    // seen all the same, against the load's stamps), and every file as the
    // load left it, the baseline of the looks to come.
    QTimer::singleShot(kSettle, this, [this] {
        watchFolders();
        lookAtEveryFile();
    });
}

void ArchiveWatch::watchFolders()
{
    // Watched again at every load: a folder made since (tags) is watched too.
    const ArchivePaths &paths = archive_.paths();
    const QStringList watched = folders_.files() + folders_.directories();
    if (!watched.isEmpty())
        folders_.removePaths(watched);
    // One that is not there (no tags yet) is simply not watched.
    folders_.addPaths({paths.root(), paths.dataFolder(), paths.tagsFolder(), paths.configFile()});
}

bool ArchiveWatch::tell()
{
    told_ = true;
    if (changed_)
        changed_();
    return true;
}

bool ArchiveWatch::lookQuickly()
{
    if (shownQuick_.isNull())
        return false;
    if (told_ || archive_.stamp(Archive::Look::Quick) != shownQuick_)
        return tell();
    return false;
}

void ArchiveWatch::lookAtEveryFile()
{
    if (shownQuick_.isNull() || lookingNow_)
        return;
    stopLooking();
    lookingNow_ = true;
    const unsigned generation = generation_;
    QPointer<ArchiveWatch> self(this);
    const Archive &archive = archive_;
    looking_ = std::thread([self, &archive, generation, this] {
        const QByteArray stamp = archive.stamp(Archive::Look::Whole);
        lookingNow_ = false;
        QMetaObject::invokeMethod(this, [self, stamp, generation] {
            if (self)
                self->tookWholeStamp(stamp, generation);
        }, Qt::QueuedConnection);
    });
}

void ArchiveWatch::tookWholeStamp(const QByteArray &stamp, unsigned generation)
{
    if (generation != generation_ || told_)
        return;
    if (shownWhole_.isNull())
        shownWhole_ = stamp;
    else if (stamp != shownWhole_)
        tell();
}

bool ArchiveWatch::look()
{
    if (shownQuick_.isNull())
        return false;
    if (lookQuickly())
        return true;
    const QByteArray stamp = archive_.stamp(Archive::Look::Whole);
    if (shownWhole_.isNull())
        shownWhole_ = stamp;
    return stamp != shownWhole_ ? tell() : false;
}
