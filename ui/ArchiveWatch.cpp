#include "ui/ArchiveWatch.h"

#include "store/Archive.h"

#include <chrono>

namespace {

// Long enough for a change of many files to end before it is looked at;
// the look at a network share is a few system calls per list file.
constexpr std::chrono::milliseconds kSettle{300};
constexpr std::chrono::milliseconds kPoll{3000};

} // namespace

ArchiveWatch::ArchiveWatch(Archive &archive, std::function<void()> changed, QObject *parent)
    : QObject(parent)
    , archive_(archive)
    , changed_(std::move(changed))
{
    // A change of this program's own, made on what the window shows, keeps
    // it shown; one made on what another program changed before leaves
    // that news standing.
    archive_.watchOwnChanges({[this] { beforeOwnChange_ = archive_.stamp(); },
                              [this] {
                                  if (!shown_.isNull() && beforeOwnChange_ == shown_)
                                      shown_ = archive_.stamp();
                              }});
    settle_.setSingleShot(true);
    settle_.setInterval(kSettle);
    connect(&settle_, &QTimer::timeout, this, [this] { look(); });
    poll_.setInterval(kPoll);
    connect(&poll_, &QTimer::timeout, this, [this] { look(); });
    const auto soon = [this] { settle_.start(); };
    connect(&folders_, &QFileSystemWatcher::directoryChanged, this, soon);
    connect(&folders_, &QFileSystemWatcher::fileChanged, this, soon);
}

ArchiveWatch::~ArchiveWatch()
{
    archive_.watchOwnChanges({});
}

void ArchiveWatch::loaded(const QByteArray &stamp)
{
    shown_ = stamp;
    told_ = false;
    watchFolders();
    poll_.start();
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

bool ArchiveWatch::look()
{
    if (shown_.isNull() || told_)
        return told_;
    if (archive_.stamp() == shown_)
        return false;
    told_ = true;
    if (changed_)
        changed_();
    return true;
}
