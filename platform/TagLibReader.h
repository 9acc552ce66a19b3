#pragma once

#include "platform/TagReader.h"

// The tags of every kind TagLib knows (ID3v1, ID3v2.2 to 2.4, APE, Vorbis
// comments, FLAC, WMA, MP4), read through TagLib. Only regular files are
// opened.
class TagLibReader : public ITagReader {
public:
    SongTags read(const QByteArray &hostPath) override;
};
