#include "ui/ArchiveWatch.h"

#include "store/Archive.h"

#include <chrono>

namespace {

// Long enough for a change of many files to end before it is looked at.
constexpr std::chrono::milliseconds kSettle{300};
// The folders alone every few seconds; every file once in so many looks (a
// stat each: 20,000 list files at ten million songs).
constexpr std::chrono::milliseconds kPoll{3000};
constexpr int kQuickLooksPerWhole = 10;

} // namespace

ArchiveWatch::ArchiveWatch(Archive &archive, std::function<void()> changed, QObject *parent)
    : QObject(parent)
    , archive_(archive)
    , changed_(std::move(changed))
{
    // A change of this program's own, made on what the window shows, keeps
    // it shown; one made on what another program changed before leaves
    // that news standing.
    archive_.watchOwnChanges({[this] { beforeOwnChange_ = stampsNow(); },
                              [this] {
                                  if (!shown_.whole.isNull() && beforeOwnChange_.whole == shown_.whole)
                                      shown_ = stampsNow();
                              }});
    settle_.setSingleShot(true);
    settle_.setInterval(kSettle);
    connect(&settle_, &QTimer::timeout, this, [this] { lookAt(true); });
    poll_.setInterval(kPoll);
    connect(&poll_, &QTimer::timeout, this, [this] { lookAt(++quickLooks_ % kQuickLooksPerWhole == 0); });
    const auto soon = [this] { settle_.start(); };
    connect(&folders_, &QFileSystemWatcher::directoryChanged, this, soon);
    connect(&folders_, &QFileSystemWatcher::fileChanged, this, soon);
}

ArchiveWatch::~ArchiveWatch()
{
    archive_.watchOwnChanges({});
}

ArchiveWatch::Stamps ArchiveWatch::stampsNow() const
{
    return {archive_.stamp(Archive::Look::Quick), archive_.stamp(Archive::Look::Whole)};
}

void ArchiveWatch::loaded(const QByteArray &stamp)
{
    shown_ = {archive_.stamp(Archive::Look::Quick), stamp};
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
    return lookAt(true);
}

bool ArchiveWatch::lookAt(bool everyFile)
{
    if (shown_.whole.isNull())
        return false;
    if (told_) {
        // Told again, for a status line that has shown something else since.
        if (changed_)
            changed_();
        return true;
    }
    const bool same = everyFile ? archive_.stamp(Archive::Look::Whole) == shown_.whole
                                : archive_.stamp(Archive::Look::Quick) == shown_.quick;
    if (same)
        return false;
    told_ = true;
    if (changed_)
        changed_();
    return true;
}
