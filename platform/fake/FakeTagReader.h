#pragma once

#include "platform/TagReader.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <mutex>

// Tags by host path, as a test sets them; every other file has none. Records
// the paths read, in order. Stamps are the files' own, unless a test sets one.
class FakeTagReader : public ITagReader {
public:
    void setTags(const QByteArray &hostPath, const SongTags &tags) { tags_.insert(hostPath, tags); }
    SongTags read(const QByteArray &hostPath) override
    {
        const std::lock_guard<std::mutex> hold(readsLock_); // the readers may share out the songs
        reads.append(hostPath);
        return tags_.value(hostPath);
    }

    void setStamp(const QByteArray &hostPath, const FileStamp &stamp) { stamps_.insert(hostPath, stamp); }
    std::optional<FileStamp> stamp(const QByteArray &hostPath) override
    {
        const auto set = stamps_.constFind(hostPath);
        return set != stamps_.cend() ? std::optional<FileStamp>(*set) : ITagReader::stamp(hostPath);
    }

    QList<QByteArray> reads;

private:
    QMap<QByteArray, SongTags> tags_;
    QMap<QByteArray, FileStamp> stamps_;
    std::mutex readsLock_;
};
