/*
 * Turns what a folder scan found into bytes and back. The writer appends blocks to one growing
 * buffer, leaving gaps for sizes and hashes known only later; finish fills them, hashing last
 * because the hash covers the list fields too. The reader checks size and hash, then walks the
 * body once, keeping views into the buffer it holds instead of copying paths and entries. Both
 * sides rely on the same field order, so a change to one needs the same change to the other.
 */
#include "platform/FolderRecord.h"

#include "platform/ContentHash.h"
#include "platform/HugePages.h"

#include <algorithm>
#include <cstring>

namespace {

// The format's name and version: a record of another version is ignored.
constexpr std::string_view kMagic{"VRLSCAN1", 8};
constexpr std::size_t kHeaderSize = 8 + 8 + 8; // magic, body size, body hash

// Builds the value from the highest byte down: the bytes 01 02 and six zeros give 0x0201 = 513.
// Without the unsigned cast, a byte of 0x80 or more could spread its sign over the upper bits.
std::uint64_t readU64(const char *p)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(p[i]);
    return value;
}

void writeU64(char *p, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        p[i] = char(value >> (8 * i));
}

// A name a folder can hold: no separator, no NUL, not "." or "..". Any other
// byte is kept as it is, a line break included.
bool isPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\0'; });
}

// Checks each piece between slashes, so "a/b" passes while "/a", "a//b" and "a/" fail on an empty
// piece.
bool isPlainPath(std::string_view path)
{
    if (path.empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        if (!isPlainName(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

// FolderRecord::forEachEntry walks the entries without bounds checks, so the lengths must be shown
// here to end exactly at the last byte. An entry takes 5 bytes plus its name: "a.mp3" takes 10.
bool entriesArePlain(std::string_view entries)
{
    std::size_t at = 0;
    while (at < entries.size()) {
        if (entries.size() - at < 5 || static_cast<unsigned char>(entries[at]) > 1)
            return false;
        const std::uint32_t size = FolderRecord::readU32(entries.data() + at + 1);
        if (entries.size() - at - 5 < size || !isPlainName(entries.substr(at + 5, size)))
            return false;
        at += 5 + std::size_t(size);
    }
    return true;
}

// Reads fields one by one from the body, never past its end.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : bytes_(bytes)
    {
    }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::size_t at() const { return at_; }
    bool u32(std::uint32_t &value)
    {
        if (bytes_.size() - at_ < 4)
            return false;
        value = FolderRecord::readU32(bytes_.data() + at_);
        at_ += 4;
        return true;
    }
    bool u64(std::uint64_t &value)
    {
        if (bytes_.size() - at_ < 8)
            return false;
        value = readU64(bytes_.data() + at_);
        at_ += 8;
        return true;
    }
    bool i64(std::int64_t &value)
    {
        std::uint64_t raw = 0;
        if (!u64(raw))
            return false;
        value = std::int64_t(raw);
        return true;
    }
    // When the text does not fit, the position is already past its length field, so a failed
    // reader cannot simply be tried again.
    bool text(std::string_view &value)
    {
        std::uint32_t size = 0;
        if (!u32(size) || bytes_.size() - at_ < size)
            return false;
        value = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }
    std::string_view since(std::size_t start) const { return bytes_.substr(start, at_ - start); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

FolderRecord FolderRecord::parse(QByteArray bytes)
{
    return parse(std::move(bytes), false);
}

FolderRecord FolderRecord::parseOwn(QByteArray bytes)
{
    return parse(std::move(bytes), true);
}

// With `own`, the hash and name checks are skipped, but the magic, the size and the bounds of
// every field are still checked.
FolderRecord FolderRecord::parse(QByteArray bytes, bool own)
{
    FolderRecord record;
    if (std::size_t(bytes.size()) < kHeaderSize || std::string_view(bytes.constData(), 8) != kMagic)
        return record;
    const std::uint64_t size = readU64(bytes.constData() + 8);
    // The size must match exactly, so a record with bytes left over is refused as well as one cut
    // short.
    if (size != std::uint64_t(bytes.size()) - kHeaderSize)
        return record;
    const char *body = bytes.constData() + kHeaderSize;
    if (!own && ContentHash::of(body, std::size_t(size)) != readU64(bytes.constData() + 16))
        return record;
    // Moved in before parsing, because the views parseBody keeps must point into the buffer the
    // record itself holds.
    record.bytes_ = std::move(bytes);
    // parseBody may have filled the key and some folders before failing, so a fresh record is
    // returned instead.
    if (!record.parseBody(std::string_view(record.bytes_.constData() + kHeaderSize, std::size_t(size)), own))
        return FolderRecord();
    return record;
}

bool FolderRecord::parseBody(std::string_view body, bool own)
{
    Reader reader(body);
    std::string_view key;
    std::uint64_t listSize = 0;
    if (!reader.text(key) || !reader.u64(listSize) || !reader.u64(listHash_))
        return false;
    key_.assign(key);
    listSize_ = std::size_t(listSize);
    const std::size_t foldersAt = reader.at();
    // A block takes at least 48 bytes (two lengths and five 8-byte numbers), so each turn moves
    // forward or fails.
    while (!reader.atEnd()) {
        const std::size_t start = reader.at();
        Folder folder;
        if (!reader.text(folder.path) || !(own || isPlainPath(folder.path)) || !reader.u64(folder.state.device)
            || !reader.u64(folder.state.inode) || !reader.i64(folder.state.modifiedNs)
            || !reader.i64(folder.state.changedNs) || !reader.i64(folder.readAtNs) || !reader.text(folder.entries)
            || !(own || entriesArePlain(folder.entries)))
            return false;
        folder.bytes = reader.since(start);
        folders_.push_back(folder);
    }
    folderBytes_ = body.substr(foldersAt);
    byPath_.reserve(folders_.size());
    for (std::size_t i = 0; i < folders_.size(); ++i)
        byPath_.emplace(folders_[i].path, i); // a path twice: the first counts
    return true;
}

const FolderRecord::Folder *FolderRecord::find(std::string_view path) const
{
    const auto found = byPath_.find(path);
    return found == byPath_.end() ? nullptr : &folders_[found->second];
}

FolderRecordWriter::FolderRecordWriter(std::string_view key, std::size_t expectedSize)
{
    // Filled once from start to end, some megabytes for a big tree.
    bytes_.reserve(qsizetype(expectedSize));
    adviseHugePages(bytes_.data(), std::size_t(bytes_.capacity()));
    bytes_.append(kMagic.data(), qsizetype(kMagic.size()));
    // Makes room for the body size and hash, which finish writes.
    bytes_.resize(qsizetype(kHeaderSize));
    putU32(std::uint32_t(key.size()));
    bytes_.append(key.data(), qsizetype(key.size()));
    listAt_ = bytes_.size();
    putU64(0);
    putU64(0);
}

void FolderRecordWriter::putU32(std::uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    bytes_.append(bytes, 4);
}

void FolderRecordWriter::putU64(std::uint64_t value)
{
    char bytes[8];
    writeU64(bytes, value);
    bytes_.append(bytes, 8);
}

// Closes the open block by writing its entries size over the placeholder beginFolder left; the 4
// taken off is the placeholder itself. An offset of 0 can mean "none open" because the header
// comes before any block.
void FolderRecordWriter::endFolder()
{
    if (entriesSizeAt_ == 0)
        return;
    const std::uint32_t size = std::uint32_t(std::size_t(bytes_.size()) - entriesSizeAt_ - 4);
    const char encoded[4] = {char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    std::memcpy(bytes_.data() + entriesSizeAt_, encoded, 4);
    entriesSizeAt_ = 0;
}

void FolderRecordWriter::beginFolder(std::string_view path, const FolderState &state, std::int64_t readAtNs)
{
    endFolder();
    folderAt_ = std::size_t(bytes_.size());
    putU32(std::uint32_t(path.size()));
    bytes_.append(path.data(), qsizetype(path.size()));
    putU64(state.device);
    putU64(state.inode);
    putU64(std::uint64_t(state.modifiedNs));
    putU64(std::uint64_t(state.changedNs));
    putU64(std::uint64_t(readAtNs));
    entriesSizeAt_ = std::size_t(bytes_.size());
    putU32(0);
}

void FolderRecordWriter::addEntry(const char *name, std::size_t size, bool isFolder)
{
    bytes_.append(isFolder ? '\1' : '\0');
    putU32(std::uint32_t(size));
    bytes_.append(name, qsizetype(size));
}

// The copied block already carries its entries size, so no folder is open afterwards and addEntry
// must not follow directly.
void FolderRecordWriter::copyFolder(const FolderRecord::Folder &folder)
{
    endFolder();
    folderAt_ = std::size_t(bytes_.size());
    bytes_.append(folder.bytes.data(), qsizetype(folder.bytes.size()));
}

// Works on the block at folderAt_, so a folder must have been written first. Taking over the old
// time lets foldersEqual, which compares times too, still match when a folder was read again with
// the same result.
bool FolderRecordWriter::keepIfSame(const FolderRecord::Folder &recorded)
{
    endFolder();
    const std::string_view written = std::string_view(bytes_.constData(), std::size_t(bytes_.size())).substr(folderAt_);
    // The block's path and state come before its time, its entries after it.
    const std::size_t timeAt = 4 + recorded.path.size() + 32;
    // For the path "a/b" the time starts at 4 + 3 + 32 = 39, so bytes 0 to 38 and those from 47 on
    // must agree. Testing the sizes first keeps the later substr calls in range.
    if (written.size() != recorded.bytes.size() || written.substr(0, timeAt) != recorded.bytes.substr(0, timeAt)
        || written.substr(timeAt + 8) != recorded.bytes.substr(timeAt + 8))
        return false;
    bytes_.resize(qsizetype(folderAt_));
    bytes_.append(recorded.bytes.data(), qsizetype(recorded.bytes.size()));
    return true;
}

// Skips the header, the key and the 16 bytes of list fields, so only the blocks count, their order
// included.
bool FolderRecordWriter::foldersEqual(const FolderRecord &record)
{
    endFolder();
    return std::string_view(bytes_.constData(), std::size_t(bytes_.size())).substr(listAt_ + 16)
        == record.folderBytes();
}

// Rewrites the list fields in place, then the hash, which covers them. With a key of 10 bytes they
// start at 24 + 4 + 10 = 38. Nothing is checked here: `record` must be a finished one.
void FolderRecordWriter::setList(QByteArray &record, std::size_t listSize, std::uint64_t listHash)
{
    char *bytes = record.data();
    const std::size_t listAt = kHeaderSize + 4 + FolderRecord::readU32(bytes + kHeaderSize);
    writeU64(bytes + listAt, listSize);
    writeU64(bytes + listAt + 8, listHash);
    writeU64(bytes + 16, ContentHash::of(bytes + kHeaderSize, std::size_t(record.size()) - kHeaderSize));
}

QByteArray FolderRecordWriter::finish(std::size_t listSize, std::uint64_t listHash)
{
    // The last folder is still open, as no later beginFolder closed it; its size must be in place
    // before the hash is taken.
    endFolder();
    char *bytes = bytes_.data();
    writeU64(bytes + listAt_, listSize);
    writeU64(bytes + listAt_ + 8, listHash);
    const std::size_t size = std::size_t(bytes_.size()) - kHeaderSize;
    writeU64(bytes + 8, size);
    writeU64(bytes + 16, ContentHash::of(bytes + kHeaderSize, size));
    return std::move(bytes_);
}
