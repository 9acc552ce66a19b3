#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <vector>

// What a power cut leaves of the files under one folder, step by step. It is
// told every change made there (by FakeHostFiles) and keeps, beside the
// files as they are, what is on the disk:
// - a file's bytes are there once the file is flushed (before that, a file
//   made since holds nothing);
// - a name made, renamed or removed in a folder is there once the folder is
//   flushed (on a file system that keeps their order, once anything is);
//   until then the change may be lost, and on a file system that reorders
//   its writes (FAT and exFAT on a USB stick, ext2) any of the unflushed
//   changes may be there without those made before it.
// After every change it keeps a point: what a power cut right then could
// leave.
class PowerLossModel {
public:
    // What a file system keeps of the changes of names not flushed yet. One
    // that keeps their order (a journaling one: ext4, xfs) puts every change
    // made so far on the disk when anything is flushed; one that may not
    // (FAT, exFAT, ext2) only the flushed folder's.
    enum class Keeps {
        Flushed, // keeps order; nothing of what was not flushed
        InOrder, // keeps order; the first few of them, in the order they were made
        AnyOf,   // any of them
    };

    // The folder's files as they are now, all on the disk.
    PowerLossModel(const QString &root, Keeps keeps);

    // The files under the folder, relative path -> bytes.
    using Image = QMap<QString, QByteArray>;

    void written(const QString &hostPath, const QByteArray &bytes); // made or rewritten, not flushed
    void madeWhole(const QString &hostPath, const QByteArray &bytes); // made and flushed before its name
    void flushed(const std::vector<QString> &files, const std::vector<QString> &folders);
    void renamed(const QString &from, const QString &to); // over anything at `to`
    void removed(const QString &hostPath);
    void madeFolder(const QString &hostPath);

    // The points so far: the first before any change, the last after the last.
    int points() const { return int(points_.size()); }
    // Every image a power cut at point `point` may leave: what is on the disk
    // and what the file system may keep of the unflushed changes of names.
    // Any choice of them is every choice while they are few, else a sample:
    // none, all, the runs from the first, each alone, all but each, and some
    // at random.
    std::vector<Image> imagesAt(int point) const;

    // Writes an image into an empty folder.
    static void materialize(const Image &image, const QString &root);

private:
    struct Entry {
        bool folder = false;
        int inode = 0;
    };
    using Tree = std::map<QString, Entry>; // relative path -> what it names
    struct NameChange {
        QString folder; // relative, "" for the root
        QString from;   // the name removed (or renamed away); empty for none
        QString to;     // the name made; empty for none
        Entry entry;    // what `to` names
    };
    struct Point {
        Tree onDisk;
        std::map<int, QByteArray> bytesOnDisk;
        std::vector<NameChange> unflushed;
    };

    QString relative(const QString &hostPath) const;
    static QString folderOf(const QString &relative);
    static void apply(Tree &tree, const NameChange &change);
    Image imageOf(const Tree &tree, const std::map<int, QByteArray> &bytes) const;
    void keepPoint();

    QString root_;
    Keeps keeps_;
    Tree now_;
    Tree onDisk_;
    std::map<int, QByteArray> bytes_;       // inode -> bytes as they are
    std::map<int, QByteArray> bytesOnDisk_; // inode -> bytes on the disk
    std::vector<NameChange> unflushed_;
    int nextInode_ = 1;
    std::vector<Point> points_;
};
