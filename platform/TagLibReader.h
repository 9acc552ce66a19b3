#pragma once

#include "platform/TagReader.h"

// The tags of every kind TagLib knows (ID3v1, ID3v2.2 to 2.4, APE, Vorbis
// comments, FLAC, WMA, MP4), read through TagLib. Only regular files are
// opened, and only as far as a tag can be; a file in which no audio begins
// is not read at all (NotAudio).
class TagLibReader : public ITagReader {
public:
    SongTags read(const QByteArray &hostPath) override;
    TagReading readTags(const QByteArray &hostPath, const std::atomic<bool> *stop = nullptr) override;
};
