#pragma once

#include <QByteArray>
#include <QHash>

#include <cstddef>
#include <unordered_set>
#include <vector>

class Archive;

namespace importers {

// The song files that crashed or stalled the tag reader, remembered beside
// the archive ("tags/unreadable.lst") so that no reading takes them again by
// itself: a start never meets the same bad file twice. One host path a line,
// "%", CR and LF written as "%25", "%0D" and "%0A", after a first line
// "verlindo-unreadable 1". A damaged or huge file counts as an empty list.
class UnreadableSongs {
public:
    // The list as stored now (read with no lock: the file is only ever replaced whole).
    static UnreadableSongs of(const Archive &archive);

    bool contains(const QByteArray &hostPath) const { return paths_.count(hostPath) > 0; }
    std::size_t size() const { return paths_.size(); }

    // Adds `found` to the stored list, in a change of its own. Best effort:
    // an archive that cannot be written now (read-only, busy) keeps its list,
    // and the files are tried again another time.
    static void remember(Archive &archive, const std::vector<QByteArray> &found);
    // Empties the stored list; how many files it held.
    static std::size_t forget(Archive &archive);

private:
    struct Hash {
        std::size_t operator()(const QByteArray &bytes) const { return qHash(bytes); }
    };
    std::unordered_set<QByteArray, Hash> paths_;
};

} // namespace importers
