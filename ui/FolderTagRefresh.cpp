#include "ui/FolderTagRefresh.h"

#include "catalogue/Catalogue.h"
#include "store/Archive.h"
#include "store/FileError.h"

#include <QMetaObject>

FolderTagRefresh::FolderTagRefresh(Archive &archive, const PathMapping &mapping, ITagReader *reader, Status status,
                                   QObject *parent)
    : QObject(parent)
    , archive_(archive)
    , mapping_(mapping)
    , reader_(reader)
    , status_(std::move(status))
{
}

FolderTagRefresh::~FolderTagRefresh()
{
    stop();
}

void FolderTagRefresh::start(const std::shared_ptr<Catalogue> &catalogue)
{
    stop();
    if (!reader_)
        return;
    try {
        check_ = importers::FolderTagCheck::begin(archive_, mapping_);
    } catch (const FileError &) {
        return; // the folder's list cannot be read now: the next load tries again
    }
    if (!check_.hasList())
        return;
    catalogue_ = catalogue;
    pending_ = true;
    const unsigned generation = ++generation_;
    stopping_ = false;
    thread_ = std::thread([this, generation] {
        whole_ = check_.run(
            *reader_,
            [this, generation](std::size_t done, std::size_t total) {
            // Asked ten times a second at most.
            {
                const QString text = QStringLiteral("Lettura dei tag della cartella: %1 di %2").arg(done).arg(total);
                QMetaObject::invokeMethod(
                    this, [this, generation, text] { showCount(generation, text); }, Qt::QueuedConnection);
            }
            return !stopping_;
            },
            [this] { return bool(stopping_); });
        QMetaObject::invokeMethod(
            this, [this, generation] { finish(generation); }, Qt::QueuedConnection);
    });
}

void FolderTagRefresh::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    pending_ = false;
}

void FolderTagRefresh::wait()
{
    if (thread_.joinable())
        thread_.join();
    finish(generation_);
}

void FolderTagRefresh::showCount(unsigned generation, const QString &text)
{
    // Only while this check is still the one running: a count that arrives
    // after its end would stand over what it found.
    if (generation == generation_ && pending_)
        status_(text);
}

void FolderTagRefresh::finish(unsigned generation)
{
    if (generation != generation_ || !pending_)
        return;
    if (thread_.joinable())
        thread_.join();
    pending_ = false;
    if (!whole_)
        return;
    if (check_.changed() || !check_.report().failed.empty()) {
        try {
            check_.store(archive_);
        } catch (const FileError &) {
            // Another writer holds the archive, or a file cannot be written:
            // the tags stay as they were, and the next load reads them again.
        }
    }
    // The load leaves the folder's tags to this check, changed or not.
    if (const std::shared_ptr<Catalogue> catalogue = catalogue_.lock())
        check_.applyTo(*catalogue);
    const QString notes = importers::tagReadNotes(check_.report(), QStringLiteral("i tag salvati restano come erano"));
    if (check_.changed())
        status_(QStringLiteral("Tag della cartella aggiornati: %1 canzoni lette.").arg(check_.read())
                + (notes.isEmpty() ? QString() : QLatin1Char(' ') + notes));
    else if (!notes.isEmpty())
        status_(QStringLiteral("Tag della cartella: ") + notes);
}
