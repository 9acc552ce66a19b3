#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>

class PathMapping;

// The file finder. `Directory` is an archive folder path (a backslash is added
// when it lacks one; an empty text finds nothing), `Filter` one wildcard
// pattern ('*' any run, '?' one character) matched against file names only,
// without regard to case ("*.*" also matches names without a dot). With
// `Recurse`, every folder below is searched too, hidden ones included, breadth
// first through a first-in first-out queue of folders. Each folder's entries
// are taken by name without regard to case. `Execute` empties `Files`, then
// fills it with the archive path of every match: Directory with its backslash,
// the subfolder path, the file name. No path twice in one run.
class TFindFile {
public:
    explicit TFindFile(const PathMapping &paths);

    QString Directory;
    QString Filter = QStringLiteral("*.*");
    bool Recurse = false;
    int Attributes = 39; // every file attribute; folders and volume labels never
    QStringList Files;

    void Execute();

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
QStringList findFilesByPatterns(const PathMapping &paths, const QString &directory,
                                const QStringList &patterns, bool recurse);
