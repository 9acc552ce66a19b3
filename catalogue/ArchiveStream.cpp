/*
 * Makes an archive's songs part by part in worker threads and hands the parts to the calling
 * thread in order. Workers claim part numbers one after another and build each part in a slot
 * picked by its number modulo the slot count; the calling thread waits on the slots in that same
 * sequence and frees each one for a later part. One mutex and one condition variable carry all the
 * signalling both ways. The archive is held shared around the whole run, but let go while the
 * auto-scan folder is scanned.
 */
#include "catalogue/ArchiveStream.h"

#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/FileError.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace {

// A part is a run of whole collections: about this many CD or playlist list
// files (a few MB), or the auto-scan folder, or the single songs.
constexpr int kCollectionsPerPart = 32;

struct Piece {
    CollectionKind kind;
    int number; // a CD's or a playlist's; 0 for the folder and the single songs
};

// The order built here is the order the parts are given out in. 70 CDs make three parts, 1 to 32,
// 33 to 64 and 65 to 70; a kind with no titles makes none.
std::vector<std::vector<Piece>> partsOf(const ArchiveSettings &settings)
{
    std::vector<std::vector<Piece>> parts;
    if (settings.autoFolder.scan)
        parts.push_back({Piece{CollectionKind::Folder, 0}});
    for (const CollectionKind kind : {CollectionKind::Cd, CollectionKind::Playlist}) {
        const int count = int(settings.titles(kind).size());
        for (int first = 1; first <= count; first += kCollectionsPerPart) {
            std::vector<Piece> part;
            for (int n = first; n <= std::min(count, first + kCollectionsPerPart - 1); ++n)
                part.push_back(Piece{kind, n});
            parts.push_back(std::move(part));
        }
    }
    if (settings.hasSingleFiles)
        parts.push_back({Piece{CollectionKind::File, 0}});
    return parts;
}

// One part's songs and what was picked from them, made by a worker and given
// out by the calling thread; its memory is used again by a later part.
struct Slot {
    Catalogue songs;
    std::vector<std::uint32_t> selected;
    QByteArray bytes; // a list file as read
    std::size_t skipped = 0;
    std::size_t skippedInStats = 0;
    // An exception that left a thread's function would end the program, so it is carried to the
    // calling thread here. It is never cleared: the first failed part reached ends the stream.
    std::exception_ptr failed;
    // Decides who may touch the other fields without the lock: a worker while it is false, the
    // calling thread while it is true.
    bool ready = false;
};

// Good for one giveOut only, since next_ and given_ never go back. What the constructor is given
// by reference must outlive the object.
class Stream {
public:
    Stream(const Archive &archive, const ArchiveSettings &settings, const StreamOptions &options,
           const QByteArray &folderList)
        : archive_(archive)
        , settings_(settings)
        , options_(options)
        , folderList_(folderList)
        , parts_(partsOf(settings))
        , tags_(options.tags == LoadTags::Loaded && archive.hasTagsFolder())
    {
        // hardware_concurrency may give 0 when the number is not known.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t workers = std::min<std::size_t>(cores, std::max<std::size_t>(1, parts_.size()));
        // Twice the workers, so that they can work ahead while `each` is busy: 8 cores and 3 parts
        // make 3 workers and 6 slots. Never resized afterwards, as workers hold references into
        // it.
        slots_ = std::vector<Slot>(2 * workers);
        for (std::size_t i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    }
    ~Stream()
    {
        {
            // Set under the lock, or a worker that has just tested its condition could go to sleep
            // and miss the wake-up.
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread &worker : workers_)
            worker.join();
    }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    void giveOut(const std::function<void(const StreamedPart &part)> &each)
    {
        for (std::size_t part = 0; part < parts_.size(); ++part) {
            Slot &slot = slots_[part % slots_.size()];
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [&] { return slot.ready; });
            }
            if (slot.failed)
                std::rethrow_exception(slot.failed);
            each(StreamedPart{slot.songs, slot.selected, part, slot.skipped, slot.skippedInStats});
            {
                const std::lock_guard<std::mutex> hold(lock_);
                // Must be false before given_ lets a worker reuse the slot, or the old songs would
                // be taken for the later part.
                slot.ready = false;
                given_ = part + 1;
            }
            changed_.notify_all();
        }
    }

private:
    void work()
    {
        for (;;) {
            std::size_t part;
            {
                // With 6 slots and given_ at 2, parts up to 7 may be claimed; part 8 shares slot 2
                // with part 2 and waits until given_ is 3. Once no part is left, workers sleep
                // here until stop_.
                std::unique_lock<std::mutex> hold(lock_);
                // A part waits for its slot: the one given out as many parts before.
                changed_.wait(hold, [&] { return stop_ || (next_ < parts_.size() && next_ < given_ + slots_.size()); });
                if (stop_)
                    return;
                part = next_++;
            }
            Slot &slot = slots_[part % slots_.size()];
            try {
                make(part, slot);
            } catch (...) {
                slot.failed = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> hold(lock_);
                slot.ready = true;
            }
            // Workers and the calling thread wait on the same condition, so waking just one could
            // wake the wrong one.
            changed_.notify_all();
        }
    }

    void make(std::size_t part, Slot &slot)
    {
        // Emptied before `wanted` is asked, so that an unwanted part does not show the slot's
        // earlier songs.
        slot.songs.clear();
        slot.selected.clear();
        slot.skipped = 0;
        slot.skippedInStats = 0;
        if (options_.wanted && !options_.wanted(part))
            return;
        for (const Piece &piece : parts_[part])
            add(piece, slot);
        // Replaces whatever `look` added to the list.
        if (options_.select)
            slot.selected = options_.select(slot.songs);
    }

    // Reads a list file in a worker: the calling thread holds the lock meanwhile.
    void read(const QString &file, QByteArray &into) const
    {
        const std::optional<std::size_t> size = archive_.readWhileHeld(file, [&into](std::size_t, std::size_t room) {
            into.resize(qsizetype(room));
            return into.data();
        });
        if (!size)
            throwCannotOpen(file);
        // Cut to what was read: the room asked for can be larger, and the callers take the whole
        // array as the file.
        into.resize(qsizetype(*size));
    }

    void add(const Piece &piece, Slot &slot)
    {
        Catalogue &songs = slot.songs;
        // Earlier pieces of the part may already have songs here, so the tags need the number this
        // piece starts at.
        const std::size_t first = songs.allCount();
        const ArchivePaths &paths = archive_.paths();
        const QString file = piece.kind == CollectionKind::Folder ? paths.autoFolderList()
            : piece.kind == CollectionKind::File                  ? paths.fileList()
                                                                  : paths.collectionFile(piece.kind, piece.number);
        std::uint64_t hash = 0;
        const QByteArray *bytes = &folderList_;
        if (piece.kind != CollectionKind::Folder) {
            read(file, slot.bytes);
            bytes = &slot.bytes;
        }
        const std::string_view listBytes(bytes->constData(), std::size_t(bytes->size()));
        // Asked before `mayHold`: songs taken here are neither made nor counted as skipped.
        if (options_.look && options_.look(listBytes, countsInStats(settings_, piece.kind, piece.number), slot.selected))
            return;
        if (options_.mayHold && !options_.mayHold(listBytes)) {
            skip(piece, *bytes, slot);
            return;
        }
        switch (piece.kind) {
        case CollectionKind::Folder:
            appendFolder(songs, settings_, *bytes, &hash);
            break;
        case CollectionKind::File:
            appendSingleSongs(songs, settings_, *bytes, &hash);
            break;
        case CollectionKind::Cd:
        case CollectionKind::Playlist:
            appendCollection(songs, settings_, piece.kind, piece.number, *bytes, file, &hash);
            break;
        }
        if (tags_)
            appendTagFileOf(archive_, paths.tagFileOf(file), std::size_t(bytes->size()), hash, first,
                            songs.allCount() - first, songs);
    }

    void skip(const Piece &piece, const QByteArray &bytes, Slot &slot) const
    {
        const std::size_t songs = textcodec::countLines(bytes.constData(), std::size_t(bytes.size()));
        slot.skipped += songs;
        if (countsInStats(settings_, piece.kind, piece.number))
            slot.skippedInStats += songs;
    }

    const Archive &archive_;
    const ArchiveSettings &settings_;
    const StreamOptions &options_;
    const QByteArray &folderList_;
    const std::vector<std::vector<Piece>> parts_;
    const bool tags_;
    std::vector<Slot> slots_;
    // Guards next_, given_, stop_ and each slot's `ready`.
    std::mutex lock_;
    std::condition_variable changed_;
    std::size_t next_ = 0;  // the next part a worker makes
    std::size_t given_ = 0; // the parts given out so far
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

} // namespace

ArchiveSettings streamArchive(Archive &archive, const PathMapping &mapping, const StreamOptions &options,
                              const std::function<void(const StreamedPart &part)> &each)
{
    ArchiveSettings settings;
    std::optional<ArchiveLock> reading;
    reading.emplace(archive, IHostLock::Mode::Shared);
    readArchiveSettings(archive, settings);
    std::optional<FolderScan> scan;
    // Also entered with the folder scan off when `scanned` is set. The settings are read again
    // afterwards because the archive may change while it is not held.
    if (settings.autoFolder.scan || options.scanned) {
        // The folder scanned, and its tags checked, holding nothing.
        reading.reset();
        scan = refreshAutoFolder(archive, mapping, settings);
        if (scan && options.folderScanned)
            options.folderScanned(*scan);
        if (options.scanned)
            options.scanned();
        reading.emplace(archive, IHostLock::Mode::Shared);
        readArchiveSettings(archive, settings);
    }
    // Stays alive through every round, as each Stream refers to it.
    const QByteArray folderList = folderListFor(archive, settings, scan).value_or(QByteArray());
    // The temporary Stream joins its workers before `again` is called, and each round starts with
    // fresh counters.
    do
        Stream(archive, settings, options, folderList).giveOut(each);
    while (options.again && options.again());
    if (!reading->whole())
        throw ArchiveChangedMeanwhile();
    return settings;
}
