#pragma once

#include <QByteArray>

class Archive;

namespace archive {

// The configuration file written on a first run: 16 lines, 214 bytes.
QByteArray firstRunConfig();

// Creates the data folder (one level, under the archive root) when it is
// missing. Reports nothing: a folder that cannot be created shows up later as
// list files that cannot be written.
void checkFolder(Archive &archive);

// True when the configuration file exists (nothing is written); otherwise
// writes the first-run file and returns false.
bool checkConfig(Archive &archive);

// The reset: forgets the archive's settings and single songs. config.ini
// becomes the first-run file again and "data\filetitle.dat" and
// "data\filelist.dat" go, in one change; the CD and playlist list files stay.
void resetArchive(Archive &archive);

} // namespace archive
