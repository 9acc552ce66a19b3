#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

class Archive;

// "Which disc is this?": the songs of a disc, as the CD import stores them,
// compared with every CD collection of the archive, paths A to Z folded.
namespace importers {

struct DiscMatch {
    int number = 0; // the CD collection's
    QString title;
    std::size_t both = 0;           // songs on the disc and in the collection
    std::size_t onlyDisc = 0;       // on the disc only
    std::size_t onlyCollection = 0; // in the collection only

    bool same() const { return onlyDisc == 0 && onlyCollection == 0; }
};

struct DiscComparison {
    std::size_t discSongs = 0; // different paths on the disc
    // The CD collections that share a song with the disc: most songs on
    // both first, then fewest differences, then lowest number.
    std::vector<DiscMatch> matches;

    // The collection the disc is exactly, if any.
    const DiscMatch *sameAs() const;
    // What the comparison found, in a sentence.
    QString verdict() const;
};

// `discPaths` as cleanCd leaves them (relative to the disc's root); a path
// found twice (two patterns) counts once, in the collections too.
DiscComparison compareDisc(const Archive &archive, const QStringList &discPaths);

// For each of several discs, the CD collection that holds exactly its songs
// (the lowest number when several do), or 0: what compareDisc's sameAs()
// says, with the archive read and gone through once, whatever the number of
// discs. `disc(i)` gives disc i's paths, asked only when the archive has a
// CD collection; with `cdTitles`, the titles of its CD collections as read.
std::vector<int> sameDiscs(const Archive &archive, std::size_t discs,
                           const std::function<QStringList(std::size_t)> &disc, QStringList *cdTitles = nullptr);

// The question before importing a disc that is a collection already.
QString alreadyImportedQuestion(const DiscMatch &match);

} // namespace importers
