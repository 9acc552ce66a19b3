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

    // How reading `hostPath` goes, when not Read: the file then gives no tags.
    void setResult(const QByteArray &hostPath, TagReadResult result) { results_.insert(hostPath, result); }
    // Every file a reader that cannot run (or, with false, one that runs again).
    void setNoReader(bool down = true) { noReader_ = down; }
    TagReading readTags(const QByteArray &hostPath, const std::atomic<bool> *) override
    {
        const TagReadResult result = noReader_ ? TagReadResult::NoReader : results_.value(hostPath, TagReadResult::Read);
        if (result != TagReadResult::Read) {
            const std::lock_guard<std::mutex> hold(readsLock_);
            reads.append(hostPath);
            return {{}, result};
        }
        return {read(hostPath), result};
    }
    QString problem() override { return noReader_ ? QStringLiteral("il lettore di tag non c'è") : QString(); }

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
    QMap<QByteArray, TagReadResult> results_;
    bool noReader_ = false;
    std::mutex readsLock_;
};
