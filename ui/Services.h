#pragma once

class Archive;
class IDialogs;
class IDriveTable;
class IFileSystem;
class IHttp;
class IShell;
class ITagReader;
class PathMapping;

// The platform services a form works through, handed in by the program (real
// ones) or by a test (fakes).
struct Services {
    IDialogs &dialogs;
    IShell &shell;
    IFileSystem &fileSystem;
    const IDriveTable &drives;
    const PathMapping &mapping;
    // The archive's own files: every read and change goes through it.
    Archive &archive;
    // The update check's HTTP client; none: the check reports it was not made.
    IHttp *http = nullptr;
    // The songs' tag reader; none: the imports store no tags.
    ITagReader *tags = nullptr;
};
