#include "platform/TagLibReader.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>

#include <sys/stat.h>

namespace {

QString textOf(const TagLib::String &text)
{
    const std::string utf8 = text.to8Bit(true);
    return cleanTagText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// A count TagLib gives as unsigned or as a possibly negative int, kept when
// it is a plausible one.
int countOf(long long value, long long most)
{
    return value > 0 && value <= most ? int(value) : 0;
}

} // namespace

SongTags TagLibReader::read(const QByteArray &hostPath)
{
    // Never a FIFO, a device or a folder: TagLib would wait on the first and
    // read the others as garbage.
    struct stat info;
    if (hostPath.isEmpty() || ::stat(hostPath.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return {};
    SongTags tags;
    try {
        const TagLib::FileRef file(hostPath.constData(), true, TagLib::AudioProperties::Average);
        if (file.isNull())
            return {};
        if (const TagLib::Tag *tag = file.tag()) {
            tags.artist = textOf(tag->artist());
            tags.title = textOf(tag->title());
            tags.album = textOf(tag->album());
            tags.genre = textOf(tag->genre());
            tags.year = countOf(tag->year(), 9999);
            tags.track = countOf(tag->track(), 9999);
        }
        if (const TagLib::AudioProperties *audio = file.audioProperties()) {
            tags.seconds = countOf(audio->lengthInSeconds(), 1000000000);
            tags.bitrate = countOf(audio->bitrate(), 100000);
        }
    } catch (...) {
        return {}; // a broken file gives empty tags, never an error
    }
    return tags;
}
