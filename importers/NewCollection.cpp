/*
 * Numbers a new collection and stores its list, title, exclusion and tags together.
 * storeCollection opens the change, takes the number from that change's own configuration, has
 * stageCollection fill both, then commits. stageCollection edits `ini` only in memory, so its
 * caller must still put it into the change.
 */
#include "importers/NewCollection.h"

#include "store/Archive.h"
#include "store/ArchiveConfig.h"
#include "store/IniFile.h"
#include "store/TagFile.h"

namespace importers {

ImportRefused::ImportRefused(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

int nextNumber(const SnapshotIni &ini, CollectionKind kind)
{
    // Titles 1 to 3 give 4. Nothing is reserved: when several are staged, each must be in `ini`
    // before the next number is asked for.
    return int(config::readTitles(ini, kind).size()) + 1;
}

void stageCollection(ArchiveChange &change, SnapshotIni &ini, CollectionKind kind, int number,
                     QByteArrayView listBytes, const QString &title, bool excluded,
                     const std::vector<SongTags> *tags)
{
    config::writeTitle(ini, kind, number, title);
    if (excluded)
        config::writeExclusion(ini, kind, number, title);
    else
        config::deleteExclusion(ini, kind, number);
    // With titles 1, 2 and a stale 4, the new 3 would close the gap and make 4 count as well.
    if (config::titleExists(ini, kind, number + 1))
        config::deleteTitle(ini, kind, number + 1);
    const QString listFile = change.paths().collectionFile(kind, number);
    change.put(listFile, {listBytes});
    const QString tagFile = change.paths().tagFileOf(listFile);
    // The tags are formatted against the same list bytes, which ties them to this list; old tags
    // would describe other songs.
    if (tags)
        change.put(tagFile, tagfile::format(listBytes.toByteArray(), *tags));
    else if (change.exists(tagFile))
        change.remove(tagFile);
}

int storeCollection(Archive &archive, CollectionKind kind, QByteArrayView listBytes, const QString &title,
                    bool excluded, const std::vector<SongTags> *tags)
{
    if (tags)
        archive.makeTagsFolder();
    ArchiveChange change(archive);
    SnapshotIni ini = change.config();
    const int number = nextNumber(ini, kind);
    stageCollection(change, ini, kind, number, listBytes, title, excluded, tags);
    change.putConfig(ini);
    change.commit();
    return number;
}

} // namespace importers
