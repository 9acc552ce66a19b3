/*
 * Models a folder tree twice, as it is now and as it is on the disk, with names mapped to inode
 * numbers and bytes kept apart by inode. The methods that record a change update the present side
 * and queue the change of name; flushed() carries bytes and queued names to the disk side. After a
 * change, keepPoint() copies the disk side and the queue, so changes must be reported in the order
 * they happen. Later, imagesAt() replays choices from a point's queue over its disk tree,
 * imageOf() turns each result into paths and bytes, and materialize() writes one out.
 */
#include "platform/fake/PowerLossModel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <set>
#include <stdexcept>

// The root is kept with a slash at its end so that the prefix test in relative() tells "/a/b/x"
// from "/a/bc/x". What is found at the start counts as flushed, so the first point has an empty
// queue.
PowerLossModel::PowerLossModel(const QString &root, Keeps keeps)
    : root_(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
    , keeps_(keeps)
{
    QDirIterator it(root_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = relative(path);
        Entry entry;
        if (it.fileInfo().isDir()) {
            entry.folder = true;
        } else {
            QFile file(path);
            entry.inode = nextInode_++;
            // A file that cannot be opened is taken as empty.
            bytes_[entry.inode] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            bytesOnDisk_[entry.inode] = bytes_[entry.inode];
        }
        now_[rel] = entry;
    }
    onDisk_ = now_;
    keepPoint();
}

QString PowerLossModel::relative(const QString &hostPath) const
{
    // Empty stands for the root itself as well as for a path outside it; the methods that record a
    // change of name ignore both.
    return hostPath.startsWith(root_) ? hostPath.mid(root_.size()) : QString();
}

QString PowerLossModel::folderOf(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

namespace {

QString nameOf(const QString &relative)
{
    // Without a slash lastIndexOf() gives -1, so mid(0) returns the whole name.
    return relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
}

QString join(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

} // namespace

void PowerLossModel::written(const QString &hostPath, const QByteArray &bytes)
{
    const QString rel = relative(hostPath);
    if (rel.isEmpty())
        return;
    const auto there = now_.find(rel);
    if (there != now_.end() && !there->second.folder) {
        // Rewriting in place keeps the inode and queues nothing: the name is unchanged, and the
        // disk holds the old bytes until the file is flushed.
        bytes_[there->second.inode] = bytes;
    } else {
        Entry entry;
        entry.inode = nextInode_++;
        bytes_[entry.inode] = bytes;
        now_[rel] = entry;
        // The new inode has no entry in bytesOnDisk_ yet, so if the name survives a cut before the
        // flush, the file is empty.
        unflushed_.push_back({folderOf(rel), QString(), nameOf(rel), entry});
    }
    keepPoint();
}

void PowerLossModel::madeWhole(const QString &hostPath, const QByteArray &bytes)
{
    const QString rel = relative(hostPath);
    if (rel.isEmpty())
        return;
    Entry entry;
    // A fresh inode even when the name exists: the name on the disk still leads to the old inode
    // and its old bytes, so a cut shows the old file or the new one, not a mixture.
    entry.inode = nextInode_++;
    bytes_[entry.inode] = bytes;
    bytesOnDisk_[entry.inode] = bytes;
    now_[rel] = entry;
    unflushed_.push_back({folderOf(rel), QString(), nameOf(rel), entry});
    keepPoint();
}

void PowerLossModel::flushed(const std::vector<QString> &files, const std::vector<QString> &folders)
{
    for (const QString &file : files) {
        const auto there = now_.find(relative(file));
        // Bytes belong to the inode, so flushing a file after its rename also updates what its old
        // name on the disk shows.
        if (there != now_.end() && !there->second.folder)
            bytesOnDisk_[there->second.inode] = bytes_[there->second.inode];
    }
    // Where order is kept, flushing one folder commits the whole queue, whichever folder is named;
    // the loop below then finds nothing left.
    if (keeps_ != Keeps::AnyOf && !folders.empty()) {
        for (const NameChange &change : unflushed_)
            apply(onDisk_, change);
        unflushed_.clear();
    }
    for (const QString &hostFolder : folders) {
        // "/r/a" under the root "/r/" becomes "a/", then "a". The root itself becomes "", which
        // chop() leaves alone and which is how its own changes name their folder.
        QString folder = relative(hostFolder.endsWith(QLatin1Char('/')) ? hostFolder : hostFolder + QLatin1Char('/'));
        folder.chop(1);
        std::vector<NameChange> left;
        for (const NameChange &change : unflushed_) {
            if (change.folder == folder)
                apply(onDisk_, change);
            else
                left.push_back(change);
        }
        // Changes in other folders stay queued in their old order, so a move between folders can
        // be half on the disk.
        unflushed_ = std::move(left);
    }
    keepPoint();
}

void PowerLossModel::renamed(const QString &from, const QString &to)
{
    const QString relFrom = relative(from);
    const QString relTo = relative(to);
    const auto there = now_.find(relFrom);
    if (relFrom.isEmpty() || relTo.isEmpty() || there == now_.end())
        return;
    // Copied now, because apply() erases the element `there` points to.
    const Entry entry = there->second;
    const NameChange change{folderOf(relFrom), nameOf(relFrom), nameOf(relTo), entry};
    // Within one folder a rename is a single change, so it is kept or lost as a whole.
    if (folderOf(relFrom) == folderOf(relTo)) {
        apply(now_, change);
        unflushed_.push_back(change);
    } else {
        // Across folders: a name made in one and one removed in the other,
        // each put on the disk with its own folder.
        const NameChange made{folderOf(relTo), QString(), nameOf(relTo), entry};
        const NameChange gone{folderOf(relFrom), nameOf(relFrom), QString(), Entry()};
        apply(now_, made);
        apply(now_, gone);
        // Made is queued before gone: where order is kept, a cut between them leaves the file
        // under both names rather than under neither.
        unflushed_.push_back(made);
        unflushed_.push_back(gone);
    }
    keepPoint();
}

void PowerLossModel::removed(const QString &hostPath)
{
    const QString rel = relative(hostPath);
    if (rel.isEmpty() || now_.find(rel) == now_.end())
        return;
    // The bytes stay in both maps, since the name on the disk may lead to them until this change
    // is flushed.
    const NameChange change{folderOf(rel), nameOf(rel), QString(), Entry()};
    apply(now_, change);
    unflushed_.push_back(change);
    keepPoint();
}

void PowerLossModel::madeFolder(const QString &hostPath)
{
    QString rel = relative(hostPath);
    if (rel.endsWith(QLatin1Char('/')))
        rel.chop(1);
    // A name already taken changes nothing, so no point is kept either.
    if (rel.isEmpty() || now_.find(rel) != now_.end())
        return;
    Entry entry;
    entry.folder = true;
    const NameChange change{folderOf(rel), QString(), nameOf(rel), entry};
    apply(now_, change);
    unflushed_.push_back(change);
    keepPoint();
}

// The change carries its own entry, so it can be replayed without those before it: if making "t"
// is lost but renaming "t" to "f" is kept, "f" still appears with the right inode.
void PowerLossModel::apply(Tree &tree, const NameChange &change)
{
    const QString from = change.from.isEmpty() ? QString() : join(change.folder, change.from);
    const QString to = change.to.isEmpty() ? QString() : join(change.folder, change.to);
    if (!from.isEmpty()) {
        // A folder renamed takes what is in it along.
        const QString inside = from + QLatin1Char('/');
        std::vector<std::pair<QString, Entry>> moved;
        // The map is sorted, so the paths under a folder stand together. Renaming "a" to "b" turns
        // "a/x/1" into "b/x/1"; with an empty `to` they are just erased.
        for (auto it = tree.lower_bound(inside); it != tree.end() && it->first.startsWith(inside);) {
            if (!to.isEmpty())
                moved.emplace_back(to + QLatin1Char('/') + it->first.mid(inside.size()), it->second);
            it = tree.erase(it);
        }
        tree.erase(from);
        for (auto &[path, entry] : moved)
            tree[path] = entry;
    }
    if (!to.isEmpty())
        tree[to] = change.entry;
}

PowerLossModel::Image PowerLossModel::imageOf(const Tree &tree, const std::map<int, QByteArray> &bytes) const
{
    Image image;
    for (const auto &[path, entry] : tree) {
        // A name whose folder a power cut took away is gone with it.
        bool reachable = true;
        // Climbs to the root: "a/b/c" needs both "a/b" and "a" to be folders in this tree.
        for (QString folder = folderOf(path); reachable && !folder.isEmpty(); folder = folderOf(folder)) {
            const auto there = tree.find(folder);
            reachable = there != tree.end() && there->second.folder;
        }
        if (!reachable)
            continue;
        if (entry.folder) {
            // The slash at the end marks a folder for materialize(), so empty folders are kept
            // too.
            image[path + QLatin1Char('/')] = QByteArray();
        } else {
            const auto on = bytes.find(entry.inode);
            image[path] = on == bytes.end() ? QByteArray() : on->second;
        }
    }
    return image;
}

void PowerLossModel::keepPoint()
{
    // Copies by value, so later changes leave earlier points as they were.
    points_.push_back({onDisk_, bytesOnDisk_, unflushed_});
}

std::vector<PowerLossModel::Image> PowerLossModel::imagesAt(int point) const
{
    const Keeps keeps = keeps_;
    // at() throws std::out_of_range for a point that does not exist, a negative one included.
    const Point &p = points_.at(std::size_t(point));
    if (keeps == Keeps::Flushed || p.unflushed.empty())
        return {imageOf(p.onDisk, p.bytesOnDisk)};
    const std::size_t n = p.unflushed.size();
    std::set<std::vector<bool>> choices;
    if (keeps == Keeps::InOrder) {
        // With 3 changes the choices are none, the first, the first two and all three.
        for (std::size_t k = 0; k <= n; ++k) {
            std::vector<bool> run(n, false);
            std::fill(run.begin(), run.begin() + std::ptrdiff_t(k), true);
            choices.insert(run);
        }
    } else if (n <= 8) {
        // Bit i decides change i: with 3 changes, mask 5 keeps the first and the third. Up to 8
        // changes this makes at most 256 choices.
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            std::vector<bool> choice(n);
            for (std::size_t i = 0; i < n; ++i)
                choice[i] = (mask >> i) & 1u;
            choices.insert(choice);
        }
    } else {
        // The seed depends only on the point and the queue's length, so the same point gives the
        // same sample on each run.
        QRandomGenerator random(std::uint32_t(point) * 7919u + std::uint32_t(n));
        for (std::size_t k = 0; k <= n; ++k) {
            std::vector<bool> run(n, false);
            std::fill(run.begin(), run.begin() + std::ptrdiff_t(k), true);
            // The set drops repeats: with 9 changes, the run of one equals the first alone and the
            // run of eight equals all but the last, leaving 26 choices before the random ones.
            choices.insert(run);
            if (k < n) {
                std::vector<bool> alone(n, false);
                alone[k] = true;
                choices.insert(alone);
                std::vector<bool> allBut(n, true);
                allBut[k] = false;
                choices.insert(allBut);
            }
        }
        for (int i = 0; i < 64; ++i) {
            std::vector<bool> choice(n);
            for (std::size_t k = 0; k < n; ++k)
                choice[k] = random.bounded(2) == 1;
            choices.insert(choice);
        }
    }
    std::vector<Image> images;
    for (const std::vector<bool> &choice : choices) {
        // Each choice starts from a fresh copy of the disk tree and applies its changes in the
        // order they were made, as a later one may replace an earlier one's name.
        Tree tree = p.onDisk;
        for (std::size_t i = 0; i < n; ++i) {
            if (choice[i])
                apply(tree, p.unflushed[i]);
        }
        Image image = imageOf(tree, p.bytesOnDisk);
        // Different choices can look the same: a file whose new folder was lost gives the same
        // image as losing both.
        if (std::find(images.begin(), images.end(), image) == images.end())
            images.push_back(std::move(image));
    }
    return images;
}

void PowerLossModel::materialize(const Image &image, const QString &root)
{
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    for (auto it = image.cbegin(); it != image.cend(); ++it) {
        const QString path = base + it.key();
        if (it.key().endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        // Parents are made here too, so a file does not depend on its folder having an entry of
        // its own.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A short write counts as a failure; what was written before the throw stays in the
        // folder.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(it.value()) != it.value().size())
            throw std::runtime_error("cannot write an image of the power cut");
    }
}
