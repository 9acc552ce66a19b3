#include "platform/FindFile.h"

#include "platform/AsciiFold.h"
#include "platform/ContentHash.h"
#include "platform/FolderRecord.h"
#include "platform/HugePages.h"
#include "platform/PathMapping.h"
#include "platform/RawBuffer.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether the lowered pattern suffix equals the end of the name, ASCII case ignored.
bool endsWithLowered(const char *name, std::size_t size, const QByteArray &suffix)
{
    const std::size_t suffixSize = std::size_t(suffix.size());
    if (size < suffixSize)
        return false;
    const char *tail = name + (size - suffixSize);
    for (std::size_t i = 0; i < suffixSize; ++i) {
        if (asciifold::lower(tail[i]) != suffix[qsizetype(i)])
            return false;
    }
    return true;
}

} // namespace

WildcardPattern::WildcardPattern(const QString &pattern)
{
    pattern_ = pattern.toUtf8();
    for (char &c : pattern_)
        c = asciifold::lower(c);
    // As on Windows, "*.*" also takes names without a dot.
    anyName_ = pattern_ == "*.*" || (!pattern_.isEmpty() && pattern_.count('*') == pattern_.size());
    hasQuestionMark_ = pattern_.contains('?');
    const QByteArray rest = pattern_.mid(1);
    suffixOnly_ = pattern_.startsWith('*') && !rest.contains('*') && !hasQuestionMark_;
    if (suffixOnly_)
        suffix_ = rest;
}

bool WildcardPattern::matches(const QString &fileName) const
{
    const QByteArray utf8 = fileName.toUtf8();
    return matchesUtf8(utf8.constData(), std::size_t(utf8.size()));
}

bool WildcardPattern::matchesUtf8(const char *name, std::size_t size) const
{
    if (anyName_)
        return true;
    if (suffixOnly_)
        return endsWithLowered(name, size, suffix_);

    // '?' is one character: in a UTF-8 name, a lead byte with its continuation
    // bytes; in a name of another encoding, one byte.
    const bool byCodePoint = hasQuestionMark_ && !textcodec::allAscii(name, size) && textcodec::isValidUtf8(name, size);
    const char *const end = name + size;
    auto nextCharacter = [&](const char *s) {
        ++s;
        if (byCodePoint) {
            while (s < end && isContinuationByte(*s))
                ++s;
        }
        return s;
    };

    const char *p = pattern_.constData();
    const char *const patternEnd = p + pattern_.size();
    const char *s = name;
    const char *afterStar = nullptr;    // pattern position after the last '*'
    const char *starMatchEnd = nullptr; // where the name part that '*' takes ends
    while (s < end) {
        if (p < patternEnd && *p == '*') {
            afterStar = ++p;
            starMatchEnd = s;
        } else if (p < patternEnd && *p == '?') {
            ++p;
            s = nextCharacter(s);
        } else if (p < patternEnd && *p == asciifold::lower(*s)) {
            ++p;
            ++s;
        } else if (afterStar) {
            p = afterStar;
            starMatchEnd = nextCharacter(starMatchEnd);
            s = starMatchEnd;
        } else {
            return false;
        }
    }
    while (p < patternEnd && *p == '*')
        ++p;
    return p == patternEnd;
}

FileFinder::FileFinder(const PathMapping &paths)
    : paths_(paths)
{
}

void FileFinder::execute()
{
    files = findFilesByPatterns(paths_, directory, {filter}, recurse);
}

namespace {

// The entries of one folder: names in one buffer, sorted the way a Windows
// NTFS folder lists them (by name, compared in upper case).
class FolderListing {
public:
    struct Entry {
        std::uint32_t offset;
        std::uint32_t size;
        std::uint32_t keyOffset; // the name in upper case, as UTF-8, in keys_
        std::uint32_t keySize;
        bool folder;
    };

    // False when the folder cannot be opened. Folders are listed only when
    // `withFolders`; symbolic links count as files when they lead to one, and
    // are never followed into folders.
    bool read(const std::string &hostPath, bool withFolders, dev_t &device, ino_t &inode);
    void sort();

    const std::vector<Entry> &entries() const { return entries_; }
    const char *name(const Entry &entry) const { return names_.data() + entry.offset; }
    // Whether a link was among the entries: what it leads to may change with
    // no change to this folder.
    bool hadLinks() const { return hadLinks_; }

private:
    enum class Kind {
        File,
        Folder,
        Other
    };
    Kind kindOf(int dirFd, const dirent *entry, bool withFolders);
    void appendSortKey(const char *name, std::size_t size);
    bool lessByKey(const Entry &a, const Entry &b) const;
    void sortAsText();
    int compareBytes(const Entry &a, const Entry &b) const;

    std::string names_;
    std::string keys_;
    std::vector<Entry> entries_;
    // A key holds a character beyond U+FFFF: UTF-8 bytes then order it unlike
    // the UTF-16 text comparison, so the names are compared as text.
    bool beyondBmp_ = false;
    bool hadLinks_ = false;
};

FolderListing::Kind FolderListing::kindOf(int dirFd, const dirent *entry, bool withFolders)
{
    unsigned char type = entry->d_type;
    struct stat info;
    if (type == DT_UNKNOWN) {
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::Other;
        type = S_ISREG(info.st_mode) ? DT_REG
            : S_ISDIR(info.st_mode)  ? DT_DIR
            : S_ISLNK(info.st_mode)  ? DT_LNK
                                     : DT_UNKNOWN;
    }
    switch (type) {
    case DT_REG:
        return Kind::File;
    case DT_DIR:
        return withFolders ? Kind::Folder : Kind::Other;
    case DT_LNK:
        hadLinks_ = true;
        return ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
    default:
        return Kind::Other;
    }
}

bool FolderListing::read(const std::string &hostPath, bool withFolders, dev_t &device, ino_t &inode)
{
    names_.clear();
    keys_.clear();
    entries_.clear();
    beyondBmp_ = false;
    hadLinks_ = false;
    DIR *dir = ::opendir(hostPath.c_str());
    if (!dir)
        return false;
    const int fd = ::dirfd(dir);
    struct stat self;
    if (::fstat(fd, &self) != 0) {
        ::closedir(dir);
        return false;
    }
    device = self.st_dev;
    inode = self.st_ino;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        const Kind kind = kindOf(fd, entry, withFolders);
        if (kind == Kind::Other)
            continue;
        const std::size_t size = std::strlen(name);
        Entry item{std::uint32_t(names_.size()), std::uint32_t(size), std::uint32_t(keys_.size()), 0,
                   kind == Kind::Folder};
        names_.append(name, size + 1);
        appendSortKey(name, size);
        item.keySize = std::uint32_t(keys_.size() - item.keyOffset);
        entries_.push_back(item);
    }
    ::closedir(dir);
    return true;
}

// An ASCII name's key is its bytes with a to z in upper case; any other name's
// key is its decoded text in upper case, as UTF-8. UTF-8 bytes compare in the
// order of the characters, so the keys sort ASCII and accented names alike
// without making text of the ASCII ones.
void FolderListing::appendSortKey(const char *name, std::size_t size)
{
    if (textcodec::allAscii(name, size)) {
        const std::size_t start = keys_.size();
        keys_.resize(start + size);
        std::transform(name, name + size, keys_.begin() + std::ptrdiff_t(start),
                       [](char c) { return asciifold::upper(c); });
        return;
    }
    const QByteArray upper = textcodec::decodeLine(name, size).toUpper().toUtf8();
    keys_.append(upper.constData(), std::size_t(upper.size()));
    beyondBmp_ = beyondBmp_
        || std::any_of(upper.cbegin(), upper.cend(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
}

int FolderListing::compareBytes(const Entry &a, const Entry &b) const
{
    const int common = std::memcmp(name(a), name(b), std::min(a.size, b.size));
    if (common != 0)
        return common;
    return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
}

bool FolderListing::lessByKey(const Entry &a, const Entry &b) const
{
    const int common =
        std::memcmp(keys_.data() + a.keyOffset, keys_.data() + b.keyOffset, std::min(a.keySize, b.keySize));
    if (common != 0)
        return common < 0;
    if (a.keySize != b.keySize)
        return a.keySize < b.keySize;
    return compareBytes(a, b) < 0; // names that differ only in case, in a fixed order
}

void FolderListing::sort()
{
    if (beyondBmp_) {
        sortAsText();
        return;
    }
    std::sort(entries_.begin(), entries_.end(), [this](const Entry &a, const Entry &b) { return lessByKey(a, b); });
}

// Compares the upper-case forms as text.
void FolderListing::sortAsText()
{
    std::vector<std::pair<QString, Entry>> keyed;
    keyed.reserve(entries_.size());
    for (const Entry &entry : entries_)
        keyed.emplace_back(textcodec::decodeLine(name(entry), entry.size).toUpper(), entry);
    std::sort(keyed.begin(), keyed.end(), [this](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return compareBytes(a.second, b.second) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        entries_[i] = keyed[i].second;
}

// prefix + the name as UTF-8 (a name that is not UTF-8 read as Windows-1252).
void appendName(std::string &path, const char *name, std::size_t size)
{
    const std::size_t start = path.size();
    path.resize(start + 3 * size);
    char *end = textcodec::writeLineAsUtf8(path.data() + start, name, size);
    path.resize(std::size_t(end - path.data()));
}

bool hasLineBreak(const char *name, std::size_t size)
{
    return std::any_of(name, name + size, [](char c) { return c == '\r' || c == '\n'; });
}

std::string childPath(const std::string &folder, const char *name, std::size_t size)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path.append(name, size);
    return path;
}

std::vector<WildcardPattern> compile(const QStringList &patterns)
{
    std::vector<WildcardPattern> compiled;
    compiled.reserve(std::size_t(patterns.size()));
    for (const QString &pattern : patterns)
        compiled.emplace_back(pattern);
    return compiled;
}

bool matchesAny(const std::vector<WildcardPattern> &compiled, const char *name, std::size_t size)
{
    return std::any_of(compiled.begin(), compiled.end(),
                       [&](const WildcardPattern &pattern) { return pattern.matchesUtf8(name, size); });
}

// Folders already walked, so that a folder mounted inside itself is not
// walked again and again.
using Walked = std::set<std::pair<dev_t, ino_t>>;

// The listing of a folder, sorted; false for one that cannot be read (it
// holds nothing) or, when the walk recurses, one already walked.
bool readUnwalked(FolderListing &listing, const std::string &hostPath, bool recurse, Walked &visited, dev_t &device,
                  ino_t &inode)
{
    if (!listing.read(hostPath, recurse, device, inode))
        return false;
    if (recurse && !visited.insert({device, inode}).second)
        return false;
    listing.sort();
    return true;
}

// The directory as the list's paths begin: with its closing backslash, UTF-8.
std::string rootPrefix(const QString &directory)
{
    return (directory.endsWith(u'\\') ? directory : directory + u'\\').toStdString();
}

struct PendingFolder {
    std::string hostPath;
    std::string archivePrefix; // the folder's archive path with its closing backslash, UTF-8
};

// Walks `directory` once, breadth first, each folder's entries in name order,
// and calls onFile(pattern, archivePath) for every file and every pattern it
// matches, the path as UTF-8.
template <typename OnFile>
void walk(const PathMapping &paths, const QString &directory, const QStringList &patterns, bool recurse,
          OnFile &&onFile)
{
    if (directory.isEmpty() || patterns.isEmpty())
        return;
    // The folder's bytes as they are on disk (a folder named in Windows-1252 included).
    const QByteArray hostRoot = paths.toHostBytes(directory);
    if (hostRoot.isEmpty())
        return;
    const std::vector<WildcardPattern> compiled = compile(patterns);

    std::deque<PendingFolder> queue;
    queue.push_back({hostRoot.toStdString(), rootPrefix(directory)});
    Walked visited;
    FolderListing listing;
    std::string archivePath;
    while (!queue.empty()) {
        const PendingFolder folder = std::move(queue.front());
        queue.pop_front();
        dev_t device;
        ino_t inode;
        if (!readUnwalked(listing, folder.hostPath, recurse, visited, device, inode))
            continue;
        for (const FolderListing::Entry &entry : listing.entries()) {
            const char *name = listing.name(entry);
            // A list file holds one path a line: a name with a line break
            // would become two bogus songs, so such a file (or folder) is left out.
            if (hasLineBreak(name, entry.size))
                continue;
            if (entry.folder) {
                std::string prefix = folder.archivePrefix;
                appendName(prefix, name, entry.size);
                prefix += '\\';
                queue.push_back({childPath(folder.hostPath, name, entry.size), std::move(prefix)});
                continue;
            }
            bool made = false;
            for (std::size_t i = 0; i < compiled.size(); ++i) {
                if (!compiled[i].matchesUtf8(name, entry.size))
                    continue;
                if (!made) {
                    archivePath = folder.archivePrefix;
                    appendName(archivePath, name, entry.size);
                    made = true;
                }
                onFile(i, std::string_view(archivePath));
            }
        }
    }
}

// ---- The rescan: the folders first, as the record and the disk say, then the list from them ----

// How long after a folder was read a change may still carry an earlier time:
// FAT keeps times to 2 seconds, and a share's clock may run a little apart
// from ours. A folder whose time falls this close to its reading is read again.
constexpr std::int64_t kSettleNs = 5'000'000'000;

std::int64_t nanoseconds(const timespec &time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t wallClockNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

// Where the folder stands now; false when it is no folder that stat reaches.
bool folderState(const std::string &hostPath, FolderState &state)
{
    struct stat info;
    if (::stat(hostPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    state = {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), nanoseconds(info.st_mtim),
             nanoseconds(info.st_ctim)};
    return true;
}

// Whether a folder read at `readAtNs` had settled by then: its last change
// lies far enough before.
bool settledBy(const FolderState &state, std::int64_t readAtNs)
{
    return state.modifiedNs < readAtNs - kSettleNs && state.changedNs < readAtNs - kSettleNs;
}

// Whether the record's entries of a folder are still what reading it would
// give: it stands where it stood, it had settled before it was read, and the
// clock has not been set back since.
bool stillAsRecorded(const FolderRecord::Folder &recorded, const FolderState &now, std::int64_t clockNs)
{
    return recorded.state == now && recorded.readAtNs <= clockNs && settledBy(now, recorded.readAtNs);
}

// The scan a record belongs to: the folder (as the archive names it and as
// the host finds it), the recursion, the patterns, and who scanned, whose
// rights decide which folders can be read.
std::string recordKey(const QByteArray &hostRoot, const QString &directory, const QStringList &patterns, bool recurse)
{
    std::string key = hostRoot.toStdString();
    const auto add = [&key](const std::string &part) {
        key += '\0';
        key += part;
    };
    add(directory.toStdString());
    add(recurse ? "1" : "0");
    for (const QString &pattern : patterns)
        add(pattern.toStdString());
    add(std::to_string(::geteuid()) + ' ' + std::to_string(::getegid()));
    std::vector<gid_t> groups(std::size_t(std::max(0, ::getgroups(0, nullptr))));
    groups.resize(std::size_t(std::max(0, ::getgroups(int(groups.size()), groups.data()))));
    std::sort(groups.begin(), groups.end());
    for (const gid_t group : groups)
        add(std::to_string(group));
    return key;
}

struct RecordedFolder {
    std::string hostPath;
    std::string relative; // below the scanned folder, "/" between names: its name in the record
};

// Goes through the folders breadth first as the full scan does, and records
// each one's folders and matching files in name order into `next`: from the
// last record when the folder stands as it says, else read again. A folder
// with links, or one that moved between the look and the reading, is
// recorded as read at time 0, so that the next scan reads it again too.
// Returns whether `next` would spare the next scan anything the last record
// does not: a folder read again that it may then trust, or a folder with
// links whose entries changed. A folder read too soon after its change is
// read again next time whichever record is kept.
bool recordFolders(const std::string &hostRoot, bool recurse, const std::vector<WildcardPattern> &compiled,
                   const FolderRecord &last, std::int64_t clockNs, FolderRecordWriter &next, ScanMemory &memory)
{
    bool spares = false;
    std::deque<RecordedFolder> queue;
    queue.push_back({hostRoot, std::string()});
    Walked visited;
    FolderListing listing;
    const auto enqueue = [&](const RecordedFolder &folder, const char *name, std::size_t size) {
        std::string relative = folder.relative;
        if (!relative.empty())
            relative += '/';
        relative.append(name, size);
        queue.push_back({childPath(folder.hostPath, name, size), std::move(relative)});
    };
    while (!queue.empty()) {
        const RecordedFolder folder = std::move(queue.front());
        queue.pop_front();
        FolderState state;
        const bool stands = folderState(folder.hostPath, state);
        const FolderRecord::Folder *recorded = stands ? last.find(folder.relative) : nullptr;
        if (recorded && stillAsRecorded(*recorded, state, clockNs)) {
            if (recurse && !visited.insert({dev_t(state.device), ino_t(state.inode)}).second)
                continue;
            ++memory.folders;
            next.copyFolder(*recorded);
            FolderRecord::forEachEntry(*recorded, [&](const char *name, std::size_t size, bool isFolder) {
                if (isFolder && !hasLineBreak(name, size))
                    enqueue(folder, name, size);
            });
            continue;
        }
        dev_t device;
        ino_t inode;
        if (!readUnwalked(listing, folder.hostPath, recurse, visited, device, inode))
            continue;
        ++memory.folders;
        ++memory.foldersRead;
        const bool trustable = stands && !listing.hadLinks() && state.device == std::uint64_t(device)
            && state.inode == std::uint64_t(inode);
        if (!stands)
            state = {std::uint64_t(device), std::uint64_t(inode), 0, 0};
        const std::int64_t readAt = trustable ? clockNs : 0;
        next.beginFolder(folder.relative, state, readAt);
        for (const FolderListing::Entry &entry : listing.entries()) {
            const char *name = listing.name(entry);
            if (hasLineBreak(name, entry.size) || !(entry.folder || matchesAny(compiled, name, entry.size)))
                continue;
            next.addEntry(name, entry.size, entry.folder);
            if (entry.folder)
                enqueue(folder, name, entry.size);
        }
        // Found as recorded and still to be read next time (too soon after
        // its change, or with links): the record keeps it as it was, so that
        // a load soon after a change does not write the record again.
        const bool kept = recorded && !settledBy(state, readAt) && next.keepIfSame(*recorded);
        spares = spares || (readAt != 0 && settledBy(state, readAt)) || (readAt == 0 && !kept);
    }
    return spares;
}

// A list file's bytes written in place, its room grown when it runs out.
class ListBytes {
public:
    explicit ListBytes(std::size_t room) { grow(room); }

    void append(const char *data, std::size_t size)
    {
        std::memcpy(at_, data, size);
        at_ += size;
    }
    // Room for `size` more bytes.
    void reserve(std::size_t size)
    {
        if (std::size_t(end_ - at_) < size)
            grow(size);
    }
    char *&at() { return at_; }
    QByteArray take()
    {
        bytes_.truncate(qsizetype(at_ - bytes_.data()));
        return std::move(bytes_);
    }

private:
    void grow(std::size_t size)
    {
        const std::size_t used = bytes_.isEmpty() ? 0 : std::size_t(at_ - bytes_.data());
        bytes_.resize(qsizetype(std::max(2 * std::size_t(bytes_.size()), used + size)));
        adviseHugePages(bytes_.data(), std::size_t(bytes_.size()));
        at_ = bytes_.data() + used;
        end_ = bytes_.data() + bytes_.size();
    }

    QByteArray bytes_;
    char *at_ = nullptr;
    char *end_ = nullptr;
};

// The list the full scan gives, from a record of every folder it walks:
// grouped by pattern, each group in the record's folder order.
QByteArray listFromRecord(const FolderRecord &record, const std::string &rootPrefix,
                          const std::vector<WildcardPattern> &compiled, std::size_t sizeHint)
{
    std::vector<std::string> prefixes;
    prefixes.reserve(record.folders().size());
    for (const FolderRecord::Folder &folder : record.folders()) {
        std::string prefix = rootPrefix;
        std::string_view rest = folder.path;
        while (!rest.empty()) {
            const std::size_t slash = std::min(rest.find('/'), rest.size());
            appendName(prefix, rest.data(), slash);
            prefix += '\\';
            rest.remove_prefix(std::min(slash + 1, rest.size()));
        }
        prefixes.push_back(std::move(prefix));
    }
    ListBytes list(sizeHint);
    for (const WildcardPattern &pattern : compiled) {
        for (std::size_t f = 0; f < prefixes.size(); ++f) {
            const std::string &prefix = prefixes[f];
            FolderRecord::forEachEntry(record.folders()[f], [&](const char *name, std::size_t size, bool isFolder) {
                if (isFolder || hasLineBreak(name, size) || !pattern.matchesUtf8(name, size))
                    return;
                list.reserve(prefix.size() + 3 * size + 2);
                list.append(prefix.data(), prefix.size());
                list.at() = textcodec::writeLineAsUtf8(list.at(), name, size);
                list.append("\r\n", 2);
            });
        }
    }
    return list.take();
}

QByteArray rescan(const PathMapping &paths, const QString &directory, const QStringList &patterns, bool recurse,
                  ScanMemory &memory)
{
    if (directory.isEmpty() || patterns.isEmpty())
        return QByteArray();
    const QByteArray hostRoot = paths.toHostBytes(directory);
    if (hostRoot.isEmpty())
        return QByteArray();
    const std::vector<WildcardPattern> compiled = compile(patterns);
    const std::string key = recordKey(hostRoot, directory, patterns, recurse);
    FolderRecord last = FolderRecord::parse(memory.previous);
    if (last.key() != key)
        last = FolderRecord();
    const std::int64_t clockNs = memory.clockNs != 0 ? memory.clockNs : wallClockNs();

    FolderRecordWriter next(key, std::size_t(memory.previous.size()));
    const bool spares = recordFolders(hostRoot.toStdString(), recurse, compiled, last, clockNs, next, memory);
    // Every folder as the last record has it: the list is the one that scan
    // gave, which the caller still holds when it was kept.
    if (!last.isEmpty() && next.foldersEqual(last) && last.listSize() == std::size_t(memory.lastList.size())
        && last.listHash() == ContentHash::of(memory.lastList.constData(), std::size_t(memory.lastList.size()))) {
        memory.next = memory.previous;
        memory.listAsBefore = true;
        return memory.lastList;
    }
    QByteArray record = next.finish();
    QByteArray list;
    {
        const FolderRecord made = FolderRecord::parseOwn(record);
        list = listFromRecord(made, rootPrefix(directory), compiled,
                              std::size_t(memory.lastList.size()) + (std::size_t(1) << 16));
    }
    // A record that spares the next scan nothing is not worth its writing: the
    // last one is kept (the bytes of a record and a flush of them, at every
    // load soon after a change).
    if (!spares && !last.isEmpty()) {
        memory.next = memory.previous;
        return list;
    }
    FolderRecordWriter::setList(record, std::size_t(list.size()),
                                ContentHash::of(list.constData(), std::size_t(list.size())));
    memory.next = std::move(record);
    return list;
}

} // namespace

QStringList findFilesByPatterns(const PathMapping &paths, const QString &directory, const QStringList &patterns,
                                bool recurse)
{
    std::vector<QStringList> buckets(std::size_t(patterns.size()));
    walk(paths, directory, patterns, recurse, [&buckets](std::size_t pattern, std::string_view path) {
        buckets[pattern].append(QString::fromUtf8(path.data(), qsizetype(path.size())));
    });
    QStringList files;
    for (QStringList &bucket : buckets)
        files.append(std::move(bucket));
    return files;
}

bool folderReachable(const PathMapping &paths, const QString &directory)
{
    if (directory.isEmpty())
        return true;
    const QByteArray hostRoot = paths.toHostBytes(directory);
    if (hostRoot.isEmpty())
        return false;
    DIR *folder = ::opendir(hostRoot.constData());
    if (!folder)
        return false;
    ::closedir(folder);
    return true;
}

QByteArray findFilesAsListFile(const PathMapping &paths, const QString &directory, const QStringList &patterns,
                               bool recurse, ScanMemory *memory)
{
    if (memory)
        return rescan(paths, directory, patterns, recurse, *memory);
    // The buckets grow on huge pages: some ten megabytes, each page touched once.
    std::vector<RawBuffer<char>> buckets(std::size_t(patterns.size()));
    walk(paths, directory, patterns, recurse, [&buckets](std::size_t pattern, std::string_view path) {
        RawBuffer<char> &bucket = buckets[pattern];
        bucket.append(path.data(), path.size());
        bucket.append("\r\n", 2);
    });
    if (buckets.size() == 1)
        return QByteArray(buckets[0].data(), qsizetype(buckets[0].size()));
    std::size_t size = 0;
    for (const RawBuffer<char> &bucket : buckets)
        size += bucket.size();
    QByteArray list;
    list.reserve(qsizetype(size));
    adviseHugePages(list.data(), std::size_t(list.capacity()));
    for (const RawBuffer<char> &bucket : buckets)
        list.append(bucket.data(), qsizetype(bucket.size()));
    return list;
}
