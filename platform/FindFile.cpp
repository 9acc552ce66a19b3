#include "platform/FindFile.h"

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
#include <utility>
#include <vector>

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

unsigned char asciiUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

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
        if (asciiLower(tail[i]) != suffix[qsizetype(i)])
            return false;
    }
    return true;
}

} // namespace

WildcardPattern::WildcardPattern(const QString &pattern)
{
    pattern_ = pattern.toUtf8();
    for (char &c : pattern_)
        c = asciiLower(c);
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
        } else if (p < patternEnd && *p == asciiLower(*s)) {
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

private:
    enum class Kind {
        File,
        Folder,
        Other
    };
    static Kind kindOf(int dirFd, const dirent *entry, bool withFolders);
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
        // A list file holds one path a line: a name with a line break would
        // become two bogus songs, so such a file (or folder) is left out.
        if (std::strpbrk(name, "\r\n"))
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
                       [](char c) { return char(asciiUpper(static_cast<unsigned char>(c))); });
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

    std::vector<WildcardPattern> compiled;
    compiled.reserve(std::size_t(patterns.size()));
    for (const QString &pattern : patterns)
        compiled.emplace_back(pattern);

    std::deque<PendingFolder> queue;
    queue.push_back(
        {hostRoot.toStdString(), (directory.endsWith(u'\\') ? directory : directory + u'\\').toStdString()});
    // Folders already walked, so that a folder mounted inside itself is not
    // walked again and again.
    std::set<std::pair<dev_t, ino_t>> visited;
    FolderListing listing;
    std::string archivePath;
    while (!queue.empty()) {
        const PendingFolder folder = std::move(queue.front());
        queue.pop_front();
        dev_t device;
        ino_t inode;
        if (!listing.read(folder.hostPath, recurse, device, inode))
            continue; // a folder that cannot be read holds nothing
        if (recurse && !visited.insert({device, inode}).second)
            continue;
        listing.sort();
        for (const FolderListing::Entry &entry : listing.entries()) {
            const char *name = listing.name(entry);
            if (entry.folder) {
                std::string hostPath = folder.hostPath;
                if (hostPath.empty() || hostPath.back() != '/')
                    hostPath += '/';
                hostPath.append(name, entry.size);
                std::string prefix = folder.archivePrefix;
                appendName(prefix, name, entry.size);
                prefix += '\\';
                queue.push_back({std::move(hostPath), std::move(prefix)});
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
                               bool recurse)
{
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
