#pragma once

#include "catalogue/FoldedSearch.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class Archive;

namespace stats {

// Song paths in load order, in one block: the list files' lines as the files
// hold them (UTF-8, or Windows-1252 where a line is not valid UTF-8), each
// ending in LF or CR LF (a path never holds a line end). A million songs take
// their list files' bytes, and a count over them is one pass over the block.
class PathBlock {
public:
    PathBlock() = default;
    PathBlock(PathBlock &&) noexcept = default;
    PathBlock &operator=(PathBlock &&) noexcept = default;

    void clear();
    // Room for about this many more bytes of paths (the list files' sizes).
    void reserve(std::size_t bytes);
    // Texts whose counts will be asked for: they are counted while the paths
    // are added, each file's bytes at hand. Given to an empty block.
    void countWhileAdding(const QStringList &texts);

    // Every line of a list file, one path each (an empty line included);
    // returns how many were added. Reading a file that cannot be opened
    // throws FileError ("Cannot open file"), as every list file read does.
    int appendListFile(const QByteArray &bytes);
    int appendListFileAt(const Archive &archive, const QString &hostPath);

    int count() const { return count_; }
    std::string_view bytes() const { return std::string_view(data_.get(), size_); }
    // The number of paths that hold `text`, ignoring the case of the ASCII
    // letters A to Z; every path holds the empty text. Each text is counted
    // once per load and kept.
    int countContaining(const QString &text) const;
    // The paths one by one, for a few of them.
    QStringList toStringList() const;

    std::size_t memoryUsed() const { return capacity_; }

private:
    struct Tally {
        QString text;
        FoldedFinder finder;
        int count = 0;
    };

    void makeRoom(std::size_t more);
    // Takes in the bytes from `start` to the end, just put there: lines
    // ending in LF or CR LF stay as they are, any other line end is made an
    // LF; returns the number of lines.
    int takeIn(std::size_t start);
    void tally(std::size_t start);
    // fn(const char *data, std::size_t size) for each path, without its line end.
    template <typename Fn>
    void forEachPath(Fn &&fn) const;

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    int count_ = 0;
    std::vector<Tally> tallies_;
    mutable QHash<QString, int> counted_;
};

} // namespace stats
