/*
 * Puts the two lists of the single songs into one ArchiveChange, brings their tag file over to the
 * new list first, and marks the songs present in config.ini when asked.
 */
#include "store/SingleSongFiles.h"

#include "store/Archive.h"
#include "store/ArchiveConfig.h"
#include "store/TagFile.h"

namespace singlesongfiles {

namespace {

QByteArray joined(const std::vector<QByteArrayView> &pieces)
{
    QByteArray whole;
    for (QByteArrayView piece : pieces)
        whole.append(piece);
    return whole;
}

} // namespace

void put(ArchiveChange &change, std::vector<QByteArrayView> titles, std::vector<QByteArrayView> songs, bool markPresent,
         const std::map<std::size_t, QByteArray> &tagLines)
{
    const ArchivePaths &paths = change.paths();
    // The songs keep their tags by path: a song added, removed or renamed
    // leaves every other song's tags in place.
    const QString tagFile = paths.tagFileOf(paths.fileList());
    if (!tagLines.empty() || change.exists(tagFile)) {
        const QByteArray oldList =
            change.exists(paths.fileList()) ? change.archive().readBytes(paths.fileList()) : QByteArray();
        // Must come before the moves below: `songs` is joined here into the new list's bytes,
        // which the tag file is tied to, and after std::move its content can no longer be relied
        // on.
        tagfile::carryOver(change, tagFile, tagfile::kTagFields, oldList, joined(songs), tagLines);
    }
    change.put(paths.fileTitles(), std::move(titles));
    change.put(paths.fileList(), std::move(songs));
    if (markPresent)
        change.putConfig(config::withSingleSongsPresent(change.configBytes()));
}

} // namespace singlesongfiles
