#pragma once

// What the commands of verlindo-cli share. Each command is a thin caller of
// the logic its window calls: it prints what the window would show (UTF-8, one
// record a line, TAB between fields, each field escaped so that it holds no
// control character) and exits 0 on success, 1 when the command failed
// (message on standard error, nothing half-written), 2 for wrong arguments or
// a folder with no archive.

#include "catalogue/ArchiveLoad.h"
#include "store/Archive.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <stdexcept>

class IDriveTable;
class ITagReader;
class IFileSystem;
class PathMapping;

namespace cli {

// Thrown for arguments a command does not take: the usage text, exit status 2.
struct UsageError : std::runtime_error {
    UsageError()
        : std::runtime_error("usage")
    {
    }
};

// Thrown for a command that failed: the message on standard error, exit status 1.
struct CommandFailed : std::runtime_error {
    explicit CommandFailed(const QString &message)
        : std::runtime_error("failed")
        , message(message)
    {
    }
    QString message;
};

// Thrown for a folder that holds no archive: exit status 2, nothing written.
struct NoArchive : std::runtime_error {
    explicit NoArchive(const QString &folder)
        : std::runtime_error("no archive")
        , folder(folder)
    {
    }
    QString folder;
};

// The archive in `folder` (a host folder), on the files of this machine;
// throws NoArchive when it has no config.ini (nor the journal of a change a
// crash cut short, which the first read or write mends).
Archive &openArchive(const QString &folder);

// The real platform services, made once on first use.
const IDriveTable &drives();
ITagReader &tagReader();
const PathMapping &mapping();
IFileSystem &fileSystem();

// The archive loaded as for the window, the auto-scan folder's tags first
// brought up to date with its songs' files when the scan is on: for the
// commands that show tags.
LoadedArchive loadWithTags(Archive &archive);
// The auto-scan folder's tag check alone, as loadWithTags runs it, its tags stored.
void updateFolderTags(Archive &archive);
// Says on standard error that the auto-scan folder could not be reached, when so.
void warnIfFolderAway(const std::optional<FolderScan> &scan);

// Standard output, gathered and written in large blocks, as UTF-8 with LF line
// ends and a TAB between fields. A field never holds a control character as
// itself: TAB, CR, LF and ESC are written "\t", "\r", "\n" and "\e", the other
// C0 controls and DEL "\xHH" (two lowercase hex digits); every other
// character, a backslash too, stays as it is, so the archive's Windows paths
// read as they are stored.
void print(const QString &line);
// A line on standard error (a note beside the output, in Italian); nothing for an empty text.
void warn(const QString &text);
void printFields(const QStringList &fields);
// The same for fields that are UTF-8 bytes already (the catalogue's paths).
void printRecord(std::initializer_list<QByteArrayView> fields);
// Waits until everything printed is written out.
void flush();
// Bytes already formed, written out after what was printed before; emptied.
void write(std::string &bytes);
// Standard output is written by a thread of its own, so that a command never
// holds the archive while the program its output goes to takes its time.
// What is printed from now on is held back until it is let go, or dropped.
void holdOutput();
void releaseOutput();
void dropHeldOutput();

// The arguments left after the command's name; options taken out by name.
class Arguments {
public:
    explicit Arguments(QStringList args)
        : args_(std::move(args))
    {
    }
    // Removes the flag wherever it stands; true when it was there.
    bool takeFlag(const QString &flag);
    // The value after `option` ("--server URL"), removed with it; empty when absent.
    QString takeOption(const QString &option);
    // The remaining positional arguments, which must number between min and max.
    QStringList positional(int min, int max) const;

private:
    QStringList args_;
};

} // namespace cli
