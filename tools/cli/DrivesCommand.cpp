// verlindo-cli drives
//
// The CD drives as the drive selector lists them, in letter order: the letter,
// the volume label, the folder the disc is mounted on and whether a disc is in
// it, separated by TABs. A drive without a disc has an empty label and folder.

#include "platform/Drives.h"
#include "tools/cli/Commands.h"

namespace cli {

int drivesCommand(Arguments args)
{
    args.positional(0, 0);
    for (const Drive &drive : drives().drives()) {
        if (!drive.cdRom)
            continue;
        const bool hasDisc = !drive.hostRoot.isEmpty();
        printFields({drive.letter.toLower() + QStringLiteral(":"), drive.label, drive.hostRoot,
                     hasDisc ? QStringLiteral("sì") : QStringLiteral("no")});
    }
    return 0;
}

} // namespace cli
