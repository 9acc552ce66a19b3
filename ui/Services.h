#pragma once

#include "store/ArchivePaths.h"

class IDialogs;
class IDriveTable;
class IFileSystem;
class IHttp;
class IShell;
class PathMapping;

// The platform services a form works through, handed in by the program (real
// ones) or by a test (fakes).
struct Services {
    IDialogs &dialogs;
    IShell &shell;
    IFileSystem &fileSystem;
    const IDriveTable &drives;
    const PathMapping &mapping;
    ArchivePaths paths;
    // The update check's HTTP client; none: the check reports it was not made.
    IHttp *http = nullptr;
};
