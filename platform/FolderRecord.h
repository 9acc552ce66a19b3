#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What one scan of a folder tree found in each folder, kept so that the next
// scan reads again only the folders that changed since (FindFile.h).
//
// The bytes: a header (a magic text with the format's version, a hash of
// everything after it and that size), the key of the scan that made it (the
// folder, its host path, the recursion, the patterns, who scanned), the size
// and ContentHash of the list that scan gave, then one block per folder: its path below the scanned folder, where it stood (device,
// inode, last change of its entries and of itself, in nanoseconds), the clock
// when it was read, and its entries in the order the scan lists them (each a
// kind byte, a length and the name's bytes, so any name survives). Numbers are
// little-endian. Damaged, truncated, or holding anything out of bounds, the
// record is refused whole.

// Where a folder stands: a folder moved in, another disk mounted in its place
// or any entry added, removed or renamed gives another state.
struct FolderState {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0; // its entries' last change (mtime)
    std::int64_t changedNs = 0;  // its own last change (ctime)

    bool operator==(const FolderState &) const = default;
};

class FolderRecord {
public:
    struct Folder {
        std::string_view path; // below the scanned folder, "/" between names; empty for itself
        FolderState state;
        std::int64_t readAtNs = 0;      // the wall clock just before it was read
        std::string_view entries;       // encoded, as FolderRecordWriter::addEntry wrote them
        std::string_view bytes;         // the whole block, copied as it is into the next record
    };

    // An empty record: it knows no folder.
    FolderRecord() = default;
    // The record in `bytes`; an empty one when they are no whole record.
    static FolderRecord parse(QByteArray bytes);
    // The same for bytes a FolderRecordWriter has just made here: their
    // hash and names are not checked again.
    static FolderRecord parseOwn(QByteArray bytes);

    bool isEmpty() const { return folders_.empty() && key_.empty(); }
    const std::string &key() const { return key_; }
    std::size_t listSize() const { return listSize_; }
    std::uint64_t listHash() const { return listHash_; }
    // The folders' blocks, one after the other.
    std::string_view folderBytes() const { return folderBytes_; }
    const std::vector<Folder> &folders() const { return folders_; }
    const Folder *find(std::string_view path) const;

    // Calls each(name, size, isFolder) for each entry of `folder`, in order.
    template <typename Each>
    static void forEachEntry(const Folder &folder, Each &&each)
    {
        const char *p = folder.entries.data();
        const char *const end = p + folder.entries.size();
        while (p < end) {
            const bool isFolder = *p != 0;
            const std::uint32_t size = readU32(p + 1);
            each(p + 5, std::size_t(size), isFolder);
            p += 5 + size;
        }
    }

    static std::uint32_t readU32(const char *p)
    {
        const auto *b = reinterpret_cast<const unsigned char *>(p);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }

private:
    static FolderRecord parse(QByteArray bytes, bool own);
    bool parseBody(std::string_view body, bool own);

    QByteArray bytes_;
    std::string key_;
    std::size_t listSize_ = 0;
    std::uint64_t listHash_ = 0;
    std::string_view folderBytes_;
    std::vector<Folder> folders_;
    std::unordered_map<std::string_view, std::size_t> byPath_;
};

// Writes a record folder by folder.
class FolderRecordWriter {
public:
    // `expectedSize`: room taken at once (the last record's size).
    explicit FolderRecordWriter(std::string_view key, std::size_t expectedSize = 0);

    void beginFolder(std::string_view path, const FolderState &state, std::int64_t readAtNs);
    void addEntry(const char *name, std::size_t size, bool isFolder);
    // A folder of an earlier record, as it was.
    void copyFolder(const FolderRecord::Folder &folder);
    // The folder just written replaced by `recorded` when it holds the same
    // path, state and entries: only the time of its reading differs. Tells
    // whether it was.
    bool keepIfSame(const FolderRecord::Folder &recorded);

    // Whether the folders written so far are, byte for byte, those of `record`.
    bool foldersEqual(const FolderRecord &record);
    // The record, with the size and hash of the list its scan gave; the
    // writer is done with then.
    QByteArray finish(std::size_t listSize = 0, std::uint64_t listHash = 0);
    // A finished record given the size and hash of its list afterwards.
    static void setList(QByteArray &record, std::size_t listSize, std::uint64_t listHash);

private:
    void putU32(std::uint32_t value);
    void putU64(std::uint64_t value);
    void endFolder();

    QByteArray bytes_;
    std::size_t listAt_ = 0;        // where the list's size and hash go
    std::size_t folderAt_ = 0;      // where the last folder begins
    std::size_t entriesSizeAt_ = 0; // where the open folder's entries size goes; 0 when none is open
};
