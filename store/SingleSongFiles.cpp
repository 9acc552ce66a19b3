#include "store/SingleSongFiles.h"

#include "store/Archive.h"
#include "store/ArchiveConfig.h"

namespace singlesongfiles {

void put(ArchiveChange &change, std::vector<QByteArrayView> titles, std::vector<QByteArrayView> songs, bool markPresent)
{
    change.put(change.paths().fileTitles(), std::move(titles));
    change.put(change.paths().fileList(), std::move(songs));
    if (markPresent)
        change.putConfig(config::withSingleSongsPresent(change.configBytes()));
}

} // namespace singlesongfiles
