#include "platform/TagLibReader.h"

#include "platform/AudioSniff.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tiostream.h>
#include <taglib/tstring.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A song file for TagLib to read, its head and its tail read once: TagLib
// asks for a few bytes at a time, seeking back and forth (some forty system
// calls a file), and nearly all it asks for is in the first 64 KiB (the
// ID3v2 tag, the first audio frame, a FLAC's or an MP4's header) or the last
// 16 KiB (ID3v1, APE). Anything else is read from the file when asked.
// Opened without waiting, so that a FIFO never holds it; anything but a
// regular file with bytes in it is no song. Beyond its head and tail a file
// is read only as far as a tag can be: a few MiB, and its ID3v2 tag whole;
// past that TagLib finds the file's end, so that a huge file of no audio
// (zeros behind a frame's header, a damaged atom tree) is never searched
// through.
class SongFileStream : public TagLib::IOStream {
public:
    explicit SongFileStream(const QByteArray &path)
        : path_(path)
    {
        fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info;
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
            return;
        length_ = info.st_size;
        head_ = readAt(0, std::min<long>(length_, kHead));
        const long tailStart = std::max<long>(long(head_.size()), length_ - kTail);
        if (tailStart < length_)
            tail_ = readAt(tailStart, length_ - tailStart);
        tailStart_ = length_ - long(tail_.size());
        usable_ = long(head_.size()) == std::min<long>(length_, kHead);
        const audiosniff::Look look = audiosniff::look(reinterpret_cast<const unsigned char *>(head_.data()),
                                                       head_.size());
        audio_ = look.audio;
        budget_ = kBudget + long(std::min<std::uint64_t>(look.id3v2Bytes, kLargestTag));
    }
    ~SongFileStream() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool usable() const { return usable_; }
    bool audio() const { return audio_; }

    TagLib::FileName name() const override { return path_.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        const long size = std::max(0L, std::min<long>(long(length), length_ - position_));
        TagLib::ByteVector bytes;
        if (position_ + size <= long(head_.size()))
            bytes = head_.mid(uint(position_), uint(size));
        else if (position_ >= tailStart_ && !tail_.isEmpty())
            bytes = tail_.mid(uint(position_ - tailStart_), uint(size));
        else
            bytes = readOutside(position_, size);
        position_ += long(bytes.size());
        return bytes;
    }
    void writeBlock(const TagLib::ByteVector &) override {}
    void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return usable_; }
    void seek(long offset, Position from) override
    {
        const long base = from == Beginning ? 0 : from == Current ? position_ : length_;
        position_ = std::max(0L, base + offset);
    }
    long tell() const override { return position_; }
    long length() override { return length_; }
    void truncate(long) override {}

private:
    static constexpr long kHead = 64 * 1024;
    static constexpr long kTail = 16 * 1024;
    static constexpr long kBudget = 4 * 1024 * 1024;
    static constexpr std::uint64_t kLargestTag = 64 * 1024 * 1024;

    TagLib::ByteVector readOutside(long offset, long size)
    {
        size = std::min(size, budget_);
        budget_ -= size;
        return readAt(offset, size);
    }

    TagLib::ByteVector readAt(long offset, long size) const
    {
        TagLib::ByteVector bytes(uint(std::max(0L, size)), 0);
        const ssize_t got = size > 0 ? ::pread(fd_, bytes.data(), std::size_t(size), offset) : 0;
        bytes.resize(uint(std::max<ssize_t>(got, 0)));
        return bytes;
    }

    QByteArray path_;
    int fd_ = -1;
    long length_ = 0;
    long position_ = 0;
    TagLib::ByteVector head_, tail_;
    long tailStart_ = 0;
    long budget_ = 0; // the bytes still to be read beyond the head and the tail
    bool usable_ = false;
    bool audio_ = false;
};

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
    return readTags(hostPath).tags;
}

TagReading TagLibReader::readTags(const QByteArray &hostPath, const std::atomic<bool> *)
{
    // Never a FIFO, a device or a folder: TagLib would wait on the first and
    // read the others as garbage.
    if (hostPath.isEmpty())
        return {};
    SongTags tags;
    try {
        SongFileStream stream(hostPath);
        if (!stream.usable())
            return {};
        if (!stream.audio())
            return {{}, TagReadResult::NotAudio};
        const TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Average);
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
    return {tags, TagReadResult::Read};
}
