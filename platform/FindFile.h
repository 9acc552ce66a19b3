#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class PathMapping;

// The file finder. `directory` is an archive folder path (a backslash is added
// when it lacks one; an empty text finds nothing), `filter` one wildcard
// pattern ('*' any run, '?' one character) matched against file names only,
// without regard to case ("*.*" also matches names without a dot). With
// `recurse`, every folder below is searched too, hidden ones included, breadth
// first through a first-in first-out queue of folders. Each folder's entries
// are taken by name without regard to case. `execute` empties `files`, then
// fills it with the archive path of every match: the directory with its
// backslash, the subfolder path, the file name. No path twice in one run.
// Files of every attribute are found; folders never. A file or folder whose
// name holds a line break is left out: no list file can hold its path.
class FileFinder {
public:
    explicit FileFinder(const PathMapping &paths);

    QString directory;
    QString filter = QStringLiteral("*.*");
    bool recurse = false;
    QStringList files;

    void execute();

private:
    const PathMapping &paths_;
};

// A compiled wildcard pattern, matched without regard to case.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString &pattern);
    bool matches(const QString &fileName) const;
    bool matchesUtf8(const char *name, std::size_t size) const;

private:
    QByteArray pattern_; // lowered UTF-8
    bool anyName_ = false;
    bool hasQuestionMark_ = false;
    bool suffixOnly_ = false; // "*" and a plain ending, such as "*.mp3"
    QByteArray suffix_;
};

// Walks `directory` once and returns what running the finder once per pattern
// and appending each run's Files would give: grouped by pattern in the order
// of `patterns`, a file matching two patterns listed twice.
QStringList findFilesByPatterns(const PathMapping &paths, const QString &directory, const QStringList &patterns,
                                bool recurse);

// Whether the folder can be looked into now: false for one whose drive is
// not there, or that is missing or cannot be opened (an unmounted disk, a
// share away). An empty path finds nothing, and is no folder away.
bool folderReachable(const PathMapping &paths, const QString &directory);

// What a scan keeps between runs: the record of what the last one found in
// each folder (platform/FolderRecord.h), and the one this scan leaves.
struct ScanMemory {
    QByteArray previous;          // as kept; empty, damaged or of another scan: every folder is read
    QByteArray lastList;          // the list kept from the last scan, if any
    QByteArray next;              // this scan's record
    bool listAsBefore = false;    // every folder stood as recorded: the list is `lastList`
    std::size_t folders = 0;      // the folders the scan went through
    std::size_t foldersRead = 0;  // of them, those it read again
    std::int64_t clockNs = 0;     // the wall clock at the scan's start, in ns since 1970; 0: read it
};

// The same paths as the bytes of a list file (UTF-8, CR LF after each), made
// without a text object per file: an auto-scan folder holds some hundred
// thousand songs. With `memory`, each folder that stands as the last record
// says (the same device, inode, times, and settled before it was read) gives
// the entries recorded for it instead of being read: the list is byte for
// byte the one a full scan gives. When every folder stands as recorded and
// `lastList` is the list that record's scan gave (its size and hash), that
// list is given back as it is.
QByteArray findFilesAsListFile(const PathMapping &paths, const QString &directory, const QStringList &patterns,
                               bool recurse, ScanMemory *memory = nullptr);
