#pragma once

#include "song/SongTags.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

// What says whether a file changed since it was last looked at: its size and
// its modification time (nanoseconds since the epoch).
struct FileStamp {
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const FileStamp &other) const = default;
};

// How a file's reading went.
enum class TagReadResult {
    Read,     // its tags (empty when it has none, or is no regular file)
    NotAudio, // not what its name says (no audio where a song begins): given up at once
    Failed,   // it crashed or stalled the reader, which was stopped
    NoReader, // the reader cannot run: nothing was read
    Stopped,  // the caller stopped it
};

struct TagReading {
    SongTags tags;
    TagReadResult result = TagReadResult::Read;
};

// Reads a song file's tags. A file that cannot be read, is no regular file
// (a folder, a FIFO, a device), or whose tags are broken gives empty tags:
// never an error, never a wait on something that is not a file.
class ITagReader {
public:
    virtual ~ITagReader() = default;
    virtual SongTags read(const QByteArray &hostPath) = 0;
    // The same with how it went; `stop`, when given, is watched while the
    // file is read, and stops it within a tenth of a second. Any thread may
    // ask. A reader in the calling process reads as `read` does.
    virtual TagReading readTags(const QByteArray &hostPath, const std::atomic<bool> *stop = nullptr);
    // The same for several files, into `into` (one entry per path, in
    // order): a reader in another process is sent them together, so that it
    // never waits on the caller between two files. Once stopped, the files
    // not read are Stopped.
    virtual void readTagsOf(const QList<QByteArray> &hostPaths, TagReading *into,
                            const std::atomic<bool> *stop = nullptr);
    // Why the reader cannot run (in Italian, for a message), or nothing
    // when it can.
    virtual QString problem() { return {}; }
    // The stamp of the regular file at `hostPath` (a link followed); nothing
    // for no file, or for anything else there.
    virtual std::optional<FileStamp> stamp(const QByteArray &hostPath);
};
