#pragma once

#include <QByteArrayView>

#include <QByteArray>

#include <cstddef>
#include <map>
#include <vector>

class ArchiveChange;

// The single songs' two files, "data\filetitle.dat" (titles) and
// "data\filelist.dat" (paths), line for line: always written together, by
// this one writer, in one change of the archive.
namespace singlesongfiles {

// Puts both files whole into `change` (the titles first), each from pieces
// the caller keeps until the change is committed; with `markPresent`, also
// "IsList" on in config.ini, as a direct write would set it. The songs'
// tag file goes in the same change, each song keeping its tags by path;
// `tagLines` (line number -> tag line) gives songs tags of their own.
void put(ArchiveChange &change, std::vector<QByteArrayView> titles, std::vector<QByteArrayView> songs, bool markPresent,
         const std::map<std::size_t, QByteArray> &tagLines = {});

} // namespace singlesongfiles
