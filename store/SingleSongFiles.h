#pragma once

#include <QByteArrayView>

#include <vector>

class ArchiveChange;

// The single songs' two files, "data\filetitle.dat" (titles) and
// "data\filelist.dat" (paths), line for line: always written together, by
// this one writer, in one change of the archive.
namespace singlesongfiles {

// Puts both files whole into `change` (the titles first), each from pieces
// the caller keeps until the change is committed; with `markPresent`, also
// "IsList" on in config.ini, as a direct write would set it.
void put(ArchiveChange &change, std::vector<QByteArrayView> titles, std::vector<QByteArrayView> songs,
         bool markPresent);

} // namespace singlesongfiles
