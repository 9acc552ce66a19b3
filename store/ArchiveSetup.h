#pragma once

#include <QByteArray>

class ArchivePaths;

namespace archive {

// The configuration file written on a first run: 16 lines, 214 bytes.
QByteArray firstRunConfig();

// Creates the data folder (one level, under the archive root) when it is
// missing. Reports nothing: a folder that cannot be created shows up later as
// list files that cannot be written.
void checkFolder(const ArchivePaths &paths);

// True when the configuration file exists (nothing is written); otherwise
// writes the first-run file and returns false.
bool checkConfig(const ArchivePaths &paths);

// The reset: forgets the archive's settings and single songs by deleting
// config.ini, "data\filetitle.dat" and "data\filelist.dat". A file that
// cannot be deleted stays.
void deleteSettingsFiles(const ArchivePaths &paths);

} // namespace archive
