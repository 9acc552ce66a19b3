/*
 * Fallback behaviour for tag readers: a batch goes file by file through readTags, which itself
 * relies on read, while stamp asks the file system alone.
 */
#include "platform/TagReader.h"

#include <sys/stat.h>

std::optional<FileStamp> ITagReader::stamp(const QByteArray &hostPath)
{
    struct stat info;
    if (::stat(hostPath.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

TagReading ITagReader::readTags(const QByteArray &hostPath, const std::atomic<bool> *)
{
    return {read(hostPath), TagReadResult::Read};
}

void ITagReader::readTagsOf(const QList<QByteArray> &hostPaths, TagReading *into, const std::atomic<bool> *stop)
{
    // The flag is looked at before each file, and a raised one skips that file's read.
    for (qsizetype i = 0; i < hostPaths.size(); ++i)
        into[i] = stop && *stop ? TagReading{{}, TagReadResult::Stopped} : readTags(hostPaths[i], stop);
}
