// The archive's load as a whole process: the one load of start-up and
// "Aggiorna" (loadArchive), then exit. Timed beside `wc -l` over the same list
// files by compare.sh.
//
//   bench_load ARCHIVE_DIR

#include "catalogue/ArchiveLoad.h"
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "platform/HostFiles.h"
#include "store/Archive.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("Uso: bench_load CARTELLA_ARCHIVIO\n", stderr);
        return 2;
    }
    const SystemDriveTable drives;
    const PathMapping mapping(drives);
    SystemHostFiles files;
    Archive opened(ArchivePaths(QString::fromLocal8Bit(argv[1])), files);
    const LoadedArchive archive = loadArchive(opened, mapping);
    std::printf("%zu\n", archive.catalogue->allCount());
    return 0;
}
