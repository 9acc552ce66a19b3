#pragma once

#include "platform/TagReader.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// Tags by host path, as a test sets them; every other file has none. Records
// the paths read, in order.
class FakeTagReader : public ITagReader {
public:
    void setTags(const QByteArray &hostPath, const SongTags &tags) { tags_.insert(hostPath, tags); }
    SongTags read(const QByteArray &hostPath) override
    {
        reads.append(hostPath);
        return tags_.value(hostPath);
    }

    QList<QByteArray> reads;

private:
    QMap<QByteArray, SongTags> tags_;
};
