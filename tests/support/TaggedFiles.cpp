#include "tests/support/TaggedFiles.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUuid>

#include <taglib/id3v1genres.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <array>

namespace {

// ---------------------------------------------------------------- bytes

QByteArray be16(quint32 v)
{
    QByteArray b;
    b += char((v >> 8) & 0xFF);
    b += char(v & 0xFF);
    return b;
}

QByteArray be24(quint32 v)
{
    return QByteArray(1, char((v >> 16) & 0xFF)) + be16(v);
}

QByteArray be32(quint32 v)
{
    return be16(v >> 16) + be16(v);
}

QByteArray be64(quint64 v)
{
    return be32(quint32(v >> 32)) + be32(quint32(v));
}

QByteArray le16(quint32 v)
{
    QByteArray b;
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
    return b;
}

QByteArray le32(quint32 v)
{
    return le16(v) + le16(v >> 16);
}

QByteArray le64(quint64 v)
{
    return le32(quint32(v)) + le32(quint32(v >> 32));
}

// A 28-bit number as ID3v2 keeps its sizes: 7 bits in each byte.
QByteArray syncsafe32(quint32 v)
{
    QByteArray b;
    for (int shift = 21; shift >= 0; shift -= 7)
        b += char((v >> shift) & 0x7F);
    return b;
}

QByteArray utf16le(const QString &text)
{
    QByteArray b;
    for (const QChar c : text)
        b += le16(c.unicode());
    return b;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// ---------------------------------------------------------------- MPEG audio

constexpr int kMpegFrameBytes = 417; // 144 * 128000 / 44100, no padding

// MPEG-1 Layer III frames, 128 kbit/s, 44.1 kHz, stereo, no CRC; the side
// information and main data all zeros, so every granule is silence. Without a
// Xing/Info header TagLib gives the length as frame bytes * 8 / 128 kbit/s,
// which is a little short of the frames' real time (1152 samples each); the
// count is the least that brings that estimate to `seconds`, so both the
// estimate and the real time round down to `seconds`.
QByteArray mpegFrames(int seconds)
{
    const int bytesNeeded = seconds * 128000 / 8;
    const int frames = (bytesNeeded + kMpegFrameBytes - 1) / kMpegFrameBytes;
    QByteArray frame(kMpegFrameBytes, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB); // sync, MPEG-1, Layer III, no CRC
    frame[2] = char(0x90); // 128 kbit/s, 44.1 kHz, no padding
    frame[3] = char(0x00); // stereo
    return frame.repeated(frames);
}

// ---------------------------------------------------------------- ID3

enum class TextEncoding {
    Latin1,
    Utf16WithBom,
    Utf16LeWithoutBom,
    Utf8
};

// A text frame's content: the encoding byte, then the text (no terminator).
QByteArray id3Text(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Latin1:
        return QByteArray(1, '\0') + text.toLatin1();
    case TextEncoding::Utf16WithBom:
        return QByteArray("\x01\xFF\xFE", 3) + utf16le(text);
    case TextEncoding::Utf16LeWithoutBom:
        return QByteArray(1, '\x01') + utf16le(text);
    case TextEncoding::Utf8:
        return QByteArray(1, '\x03') + text.toUtf8();
    }
    return {};
}

struct TextFrame {
    QByteArray id;
    QString text;
};

// The tags as ID3v2 text frames of `version` (2, 3 or 4); empty texts and
// zero numbers left out.
QList<TextFrame> id3v2TextFrames(const FixtureTags &tags, int version)
{
    const bool v22 = version == 2;
    QList<TextFrame> frames;
    const auto add = [&frames](const char *id, const QString &text) {
        if (!text.isEmpty())
            frames.append({id, text});
    };
    add(v22 ? "TP1" : "TPE1", tags.artist);
    add(v22 ? "TT2" : "TIT2", tags.title);
    add(v22 ? "TAL" : "TALB", tags.album);
    add(v22 ? "TCO" : "TCON", tags.genre);
    if (tags.year != 0)
        add(v22 ? "TYE" : (version == 3 ? "TYER" : "TDRC"), QString::number(tags.year));
    if (tags.track != 0)
        add(v22 ? "TRK" : "TRCK", QString::number(tags.track));
    return frames;
}

// One frame: in 2.2 a three-letter id and a 24-bit size; in 2.3 a 32-bit
// size and two flag bytes; in 2.4 the size syncsafe.
QByteArray id3v2Frame(int version, const QByteArray &id, const QByteArray &content, quint32 declaredSize)
{
    if (version == 2)
        return id + be24(declaredSize) + content;
    return id + (version == 3 ? be32(declaredSize) : syncsafe32(declaredSize)) + QByteArray(2, '\0') + content;
}

QByteArray id3v2Frame(int version, const QByteArray &id, const QByteArray &content)
{
    return id3v2Frame(version, id, content, quint32(content.size()));
}

QByteArray id3v2Frames(const FixtureTags &tags, int version, TextEncoding encoding)
{
    QByteArray body;
    for (const TextFrame &frame : id3v2TextFrames(tags, version))
        body += id3v2Frame(version, frame.id, id3Text(frame.text, encoding));
    return body;
}

constexpr int kId3v2Padding = 32;

// The 10-byte header ("ID3", version, revision 0, flags, syncsafe size) and
// the body as given.
QByteArray id3v2Header(int version, quint8 flags, quint32 declaredSize)
{
    return QByteArray("ID3", 3) + char(version) + '\0' + char(flags) + syncsafe32(declaredSize);
}

QByteArray id3v2Tag(int version, const QByteArray &frames)
{
    const QByteArray body = frames + QByteArray(kId3v2Padding, '\0');
    return id3v2Header(version, 0, quint32(body.size())) + body;
}

// ID3v2 unsynchronisation: a 0x00 after every 0xFF that a 0x00 or a byte
// 111xxxxx follows (or that ends the data), so that no false MPEG sync remains.
QByteArray unsynchronise(const QByteArray &data)
{
    QByteArray out;
    for (int i = 0; i < data.size(); ++i) {
        out += data[i];
        if (quint8(data[i]) != 0xFF)
            continue;
        const bool last = i + 1 == data.size();
        if (last || data[i + 1] == '\0' || (quint8(data[i + 1]) & 0xE0) == 0xE0)
            out += '\0';
    }
    return out;
}

bool writeMp3WithId3v2(const QString &path, int version, const FixtureTags &tags, TextEncoding encoding, int seconds)
{
    return writeBytes(path, id3v2Tag(version, id3v2Frames(tags, version, encoding)) + mpegFrames(seconds));
}

// ID3v1.1: "TAG", title, artist, album (30 bytes each), year (4), comment
// (28), a zero byte and the track, the genre index.
QByteArray id3v1Tag(const FixtureTags &tags)
{
    const auto field = [](const QString &text, int size) {
        QByteArray bytes = text.toLatin1().left(size);
        return bytes + QByteArray(size - bytes.size(), '\0');
    };
    QByteArray tag("TAG", 3);
    tag += field(tags.title, 30);
    tag += field(tags.artist, 30);
    tag += field(tags.album, 30);
    tag += tags.year != 0 ? field(QString::number(tags.year), 4) : QByteArray(4, '\0');
    tag += QByteArray(28, '\0');
    tag += '\0';
    tag += char(tags.track & 0xFF);
    const int genre = tags.genre.isEmpty() ? 255 : TagLib::ID3v1::genreIndex(TagLib::String(tags.genre.toStdWString()));
    tag += char(genre & 0xFF);
    return tag;
}

// ---------------------------------------------------------------- APE

QByteArray apeItem(const QByteArray &key, const QString &value)
{
    const QByteArray text = value.toUtf8();
    return le32(quint32(text.size())) + le32(0) /* UTF-8 text, read-write */ + key + '\0' + text;
}

// An APEv2 tag with header and footer: both give the size of the items and
// the footer, and the item count; bit 31 says a header is there, bit 29 which
// of the two this one is.
QByteArray apeTag(const FixtureTags &tags)
{
    QByteArray items;
    int count = 0;
    const auto add = [&](const QByteArray &key, const QString &value) {
        if (value.isEmpty())
            return;
        items += apeItem(key, value);
        ++count;
    };
    add("Artist", tags.artist);
    add("Title", tags.title);
    add("Album", tags.album);
    add("Genre", tags.genre);
    if (tags.year != 0)
        add("Year", QString::number(tags.year));
    if (tags.track != 0)
        add("Track", QString::number(tags.track));
    const auto headerOrFooter = [&](quint32 flags) {
        return QByteArray("APETAGEX", 8) + le32(2000) + le32(quint32(items.size() + 32)) + le32(quint32(count))
            + le32(flags) + QByteArray(8, '\0');
    };
    return headerOrFooter(0xA0000000) + items + headerOrFooter(0x80000000);
}

// ---------------------------------------------------------------- Vorbis comments

// The comment block of FLAC and of Ogg Vorbis (the latter adds a framing bit).
QByteArray vorbisComments(const FixtureTags &tags)
{
    QList<QByteArray> fields;
    const auto add = [&fields](const char *name, const QString &value) {
        if (!value.isEmpty())
            fields.append(QByteArray(name) + '=' + value.toUtf8());
    };
    add("ARTIST", tags.artist);
    add("TITLE", tags.title);
    add("ALBUM", tags.album);
    add("GENRE", tags.genre);
    if (tags.year != 0)
        add("DATE", QString::number(tags.year));
    if (tags.track != 0)
        add("TRACKNUMBER", QString::number(tags.track));
    const QByteArray vendor("Verlindo test fixtures");
    QByteArray block = le32(quint32(vendor.size())) + vendor + le32(quint32(fields.size()));
    for (const QByteArray &field : fields)
        block += le32(quint32(field.size())) + field;
    return block;
}

// ---------------------------------------------------------------- FLAC

constexpr int kFlacRate = 44100;
constexpr int kFlacBlock = 4096;

quint8 crc8(const QByteArray &data)
{
    quint8 crc = 0;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return crc;
}

quint16 crc16(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char c : data) {
        crc ^= quint16(quint8(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x8005) : quint16(crc << 1);
    }
    return crc;
}

// A frame number as FLAC codes it, in the manner of UTF-8.
QByteArray flacNumber(quint32 v)
{
    if (v < 0x80)
        return QByteArray(1, char(v));
    if (v < 0x800)
        return QByteArray(1, char(0xC0 | (v >> 6))) + char(0x80 | (v & 0x3F));
    if (v < 0x10000)
        return QByteArray(1, char(0xE0 | (v >> 12))) + char(0x80 | ((v >> 6) & 0x3F)) + char(0x80 | (v & 0x3F));
    return QByteArray(1, char(0xF0 | (v >> 18))) + char(0x80 | ((v >> 12) & 0x3F)) + char(0x80 | ((v >> 6) & 0x3F))
        + char(0x80 | (v & 0x3F));
}

// One frame of `samples` silent samples, mono 16-bit, fixed block size: the
// header with its CRC-8, one CONSTANT subframe of value 0, the CRC-16.
QByteArray flacFrame(quint32 number, int samples)
{
    const bool fullBlock = samples == kFlacBlock;
    QByteArray frame("\xFF\xF8", 2);        // sync, fixed block size
    frame += char(fullBlock ? 0xC9 : 0x79); // 4096 samples or "16 bits at the end"; 44.1 kHz
    frame += char(0x08);                    // mono, 16 bits per sample
    frame += flacNumber(number);
    if (!fullBlock)
        frame += be16(quint32(samples - 1));
    frame += char(crc8(frame));
    frame += QByteArray(3, '\0'); // CONSTANT subframe, no wasted bits; the sample 0
    return frame + be16(crc16(frame));
}

QByteArray flacBlockHeader(bool last, int type, quint32 length)
{
    return QByteArray(1, char((last ? 0x80 : 0) | type)) + be24(length);
}

QByteArray flacStreamInfo(quint64 samples, int minFrame, int maxFrame)
{
    QByteArray info = be16(kFlacBlock) + be16(kFlacBlock) + be24(quint32(minFrame)) + be24(quint32(maxFrame));
    // 20 bits sample rate, 3 bits channels - 1, 5 bits bits per sample - 1,
    // 36 bits total samples.
    info += be64((quint64(kFlacRate) << 44) | (quint64(0) << 41) | (quint64(15) << 36) | samples);
    // The MD5 of the decoded samples: all zeros, 2 bytes each.
    info += QCryptographicHash::hash(QByteArray(qsizetype(samples * 2), '\0'), QCryptographicHash::Md5);
    return info;
}

QByteArray flacFile(const FixtureTags &tags, int seconds)
{
    const quint64 samples = quint64(seconds) * kFlacRate;
    QByteArray frames;
    int minFrame = 0;
    int maxFrame = 0;
    quint32 number = 0;
    for (quint64 done = 0; done < samples; done += kFlacBlock, ++number) {
        const QByteArray frame = flacFrame(number, int(qMin<quint64>(kFlacBlock, samples - done)));
        minFrame = minFrame == 0 ? int(frame.size()) : qMin(minFrame, int(frame.size()));
        maxFrame = qMax(maxFrame, int(frame.size()));
        frames += frame;
    }
    const QByteArray info = flacStreamInfo(samples, minFrame, maxFrame);
    const QByteArray comments = vorbisComments(tags);
    return QByteArray("fLaC", 4) + flacBlockHeader(false, 0, quint32(info.size())) + info
        + flacBlockHeader(true, 4, quint32(comments.size())) + comments + frames;
}

// ---------------------------------------------------------------- Ogg Vorbis

quint32 oggCrc(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000U) ? (r << 1) ^ 0x04C11DB7U : r << 1;
            t[i] = r;
        }
        return t;
    }();
    quint32 crc = 0;
    for (const char c : data)
        crc = (crc << 8) ^ table[((crc >> 24) ^ quint8(c)) & 0xFF];
    return crc;
}

// One Ogg page holding whole packets (none goes on to the next page); empty
// when they need more than 255 lacing values.
QByteArray oggPage(const QList<QByteArray> &packets, quint8 type, quint64 granule, quint32 sequence)
{
    QByteArray lacing;
    QByteArray body;
    for (const QByteArray &packet : packets) {
        qsizetype left = packet.size();
        for (; left >= 255; left -= 255)
            lacing += char(255);
        lacing += char(left);
        body += packet;
    }
    if (lacing.size() > 255)
        return {};
    QByteArray page = QByteArray("OggS", 4) + '\0' + char(type) + le64(granule) + le32(0x5665726C) /* serial */
        + le32(sequence) + le32(0) + char(lacing.size()) + lacing + body;
    const QByteArray crc = le32(oggCrc(page));
    page.replace(22, 4, crc);
    return page;
}

// Vorbis packs its header fields from the least significant bit up.
class BitWriter {
public:
    void put(quint32 value, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            if (used_ == 0)
                bytes_ += '\0';
            if ((value >> i) & 1)
                bytes_[bytes_.size() - 1] = char(quint8(bytes_.back()) | (1 << used_));
            used_ = (used_ + 1) % 8;
        }
    }
    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    int used_ = 0;
};

constexpr int kVorbisRate = 44100;
constexpr int kVorbisBlock = 2048; // both block sizes; each packet after the first gives half a block

QByteArray vorbisIdentification()
{
    return QByteArray("\x01vorbis", 7) + le32(0) + char(1) + le32(kVorbisRate) + le32(0) + le32(0) + le32(0)
        + char(0xBB) /* block sizes 2^11, 2^11 */ + char(1);
}

QByteArray vorbisComment(const FixtureTags &tags)
{
    return QByteArray("\x03vorbis", 7) + vorbisComments(tags) + char(1);
}

// The smallest setup a decoder accepts: one codebook of two one-bit words, one
// floor of type 1 with no partitions, one residue of type 0 with one class
// and no books, one mapping and one mode of short blocks.
QByteArray vorbisSetup()
{
    BitWriter w;
    w.put(0, 8);         // codebooks - 1
    w.put(0x564342, 24); // codebook sync
    w.put(1, 16);        // dimensions
    w.put(2, 24);        // entries
    w.put(0, 1);         // not ordered
    w.put(0, 1);         // not sparse
    w.put(0, 5);         // length 1
    w.put(0, 5);         // length 1
    w.put(0, 4);         // no lookup table
    w.put(0, 6);         // time domain transforms - 1
    w.put(0, 16);
    w.put(0, 6);   // floors - 1
    w.put(1, 16);  // floor type 1
    w.put(0, 5);   // partitions
    w.put(1, 2);   // multiplier - 1
    w.put(10, 4);  // range bits: X from 0 to 1024, half a block
    w.put(0, 6);   // residues - 1
    w.put(0, 16);  // residue type 0
    w.put(0, 24);  // begin
    w.put(0, 24);  // end
    w.put(31, 24); // partition size - 1
    w.put(0, 6);   // classifications - 1
    w.put(0, 8);   // classbook
    w.put(0, 3);   // cascade: no books
    w.put(0, 1);
    w.put(0, 6);  // mappings - 1
    w.put(0, 16); // mapping type 0
    w.put(0, 1);  // one submap
    w.put(0, 1);  // no coupling
    w.put(0, 2);  // reserved
    w.put(0, 8);  // submap: time (unused)
    w.put(0, 8);  // floor 0
    w.put(0, 8);  // residue 0
    w.put(0, 6);  // modes - 1
    w.put(0, 1);  // short blocks
    w.put(0, 16); // window type
    w.put(0, 16); // transform type
    w.put(0, 8);  // mapping 0
    w.put(1, 1);  // framing
    return QByteArray("\x05vorbis", 7) + w.bytes();
}

QByteArray oggVorbisFile(const FixtureTags &tags, int seconds)
{
    const quint64 samples = quint64(seconds) * kVorbisRate;
    const int perPacket = kVorbisBlock / 2;
    // The first audio packet only primes the overlap; every later one gives
    // half a block. The last page's granule cuts the surplus off.
    const int packets = int((samples + perPacket - 1) / perPacket) + 1;
    // One byte: audio packet, mode 0, floor unused: silence.
    const QByteArray silence(1, '\0');

    QByteArray file = oggPage({vorbisIdentification()}, 0x02, 0, 0);
    const QByteArray headers = oggPage({vorbisComment(tags), vorbisSetup()}, 0x00, 0, 1);
    if (file.isEmpty() || headers.isEmpty())
        return {};
    file += headers;
    constexpr int kPacketsPerPage = 50;
    quint32 sequence = 2;
    for (int first = 0; first < packets; first += kPacketsPerPage, ++sequence) {
        const int count = qMin(kPacketsPerPage, packets - first);
        const bool last = first + count == packets;
        const quint64 granule = last ? samples : quint64(first + count - 1) * perPacket;
        file += oggPage(QList<QByteArray>(count, silence), last ? 0x04 : 0x00, granule, sequence);
    }
    return file;
}

// ---------------------------------------------------------------- MP4

QByteArray atom(const QByteArray &type, const QByteArray &payload)
{
    return be32(quint32(8 + payload.size())) + type + payload;
}

QByteArray fullAtom(const QByteArray &type, quint32 flags, const QByteArray &payload)
{
    return atom(type, be32(flags & 0xFFFFFF) /* version 0 */ + payload);
}

QByteArray unityMatrix()
{
    return be32(0x00010000) + be32(0) + be32(0) + be32(0) + be32(0x00010000) + be32(0) + be32(0) + be32(0)
        + be32(0x40000000);
}

constexpr int kAacRate = 44100;
constexpr int kAacFrameSamples = 1024;
// A raw AAC-LC frame of one channel with no coefficients: a single channel
// element (global gain 140, long window, max_sfb 0, no tools) and the end.
const QByteArray kSilentAacFrame("\x01\x18\x20\x07", 4);

QByteArray mp4Text(const QByteArray &name, const QString &text)
{
    return atom(name, atom("data", be32(1) /* UTF-8 */ + be32(0) + text.toUtf8()));
}

QByteArray mp4Moov(const FixtureTags &tags, quint32 frames, quint32 mdatDataOffset)
{
    const quint32 duration = frames * kAacFrameSamples;
    const quint32 bitrate = quint32(kSilentAacFrame.size() * 8 * kAacRate / kAacFrameSamples);

    const QByteArray mvhd =
        fullAtom("mvhd", 0,
                 be32(0) + be32(0) + be32(kAacRate) + be32(duration) + be32(0x00010000) + be16(0x0100)
                     + QByteArray(10, '\0') + unityMatrix() + QByteArray(24, '\0') + be32(2));
    const QByteArray tkhd =
        fullAtom("tkhd", 0x000007,
                 be32(0) + be32(0) + be32(1) + be32(0) + be32(duration) + QByteArray(8, '\0') + be16(0) + be16(1)
                     + be16(0x0100) + be16(0) + unityMatrix() + be32(0) + be32(0));
    const QByteArray mdhd = fullAtom("mdhd", 0,
                                     be32(0) + be32(0) + be32(kAacRate) + be32(duration) + be16(0x55C4) /* und */
                                         + be16(0));
    const QByteArray hdlr = fullAtom("hdlr", 0, be32(0) + "soun" + QByteArray(12, '\0') + "SoundHandler" + '\0');

    // ES descriptor: the decoder config (AAC, audio stream, bitrates) with the
    // decoder info 0x12 0x08 (AAC-LC, 44.1 kHz, one channel), and the
    // SL config.
    const QByteArray decoderConfig =
        QByteArray("\x40\x15", 2) + be24(0x100) + be32(bitrate) + be32(bitrate) + QByteArray("\x05\x02\x12\x08", 4);
    const QByteArray esContent =
        be16(1) + '\0' + char(0x04) + char(decoderConfig.size()) + decoderConfig + QByteArray("\x06\x01\x02", 3);
    const QByteArray esds = fullAtom("esds", 0, QByteArray(1, char(0x03)) + char(esContent.size()) + esContent);
    const QByteArray mp4a = atom("mp4a",
                                 QByteArray(6, '\0') + be16(1) + QByteArray(8, '\0') + be16(1) + be16(16) + be16(0)
                                     + be16(0) + be32(quint32(kAacRate) << 16) + esds);
    const QByteArray stbl =
        atom("stbl",
             fullAtom("stsd", 0, be32(1) + mp4a) + fullAtom("stts", 0, be32(1) + be32(frames) + be32(kAacFrameSamples))
                 + fullAtom("stsc", 0, be32(1) + be32(1) + be32(frames) + be32(1))
                 + fullAtom("stsz", 0, be32(quint32(kSilentAacFrame.size())) + be32(frames))
                 + fullAtom("stco", 0, be32(1) + be32(mdatDataOffset)));
    const QByteArray minf = atom("minf",
                                 fullAtom("smhd", 0, be16(0) + be16(0))
                                     + atom("dinf", fullAtom("dref", 0, be32(1) + fullAtom("url ", 1, {}))) + stbl);
    const QByteArray trak = atom("trak", tkhd + atom("mdia", mdhd + hdlr + minf));

    QByteArray items;
    if (!tags.artist.isEmpty())
        items += mp4Text("\xA9"
                         "ART",
                         tags.artist);
    if (!tags.title.isEmpty())
        items += mp4Text("\xA9"
                         "nam",
                         tags.title);
    if (!tags.album.isEmpty())
        items += mp4Text("\xA9"
                         "alb",
                         tags.album);
    if (!tags.genre.isEmpty())
        items += mp4Text("\xA9"
                         "gen",
                         tags.genre);
    if (tags.year != 0)
        items += mp4Text("\xA9"
                         "day",
                         QString::number(tags.year));
    if (tags.track != 0) // binary: 0, track, total (unknown), 0
        items +=
            atom("trkn", atom("data", be32(0) + be32(0) + be16(0) + be16(quint32(tags.track)) + be16(0) + be16(0)));
    const QByteArray metaHandler = fullAtom("hdlr", 0, be32(0) + "mdir" + "appl" + QByteArray(8, '\0') + '\0');
    const QByteArray udta = atom("udta", fullAtom("meta", 0, metaHandler + atom("ilst", items)));
    return atom("moov", mvhd + trak + udta);
}

QByteArray mp4File(const FixtureTags &tags, int seconds)
{
    const quint32 frames = quint32((seconds * kAacRate + kAacFrameSamples - 1) / kAacFrameSamples);
    const QByteArray ftyp = atom("ftyp", QByteArray("M4A ") + be32(0) + "M4A " + "mp42" + "isom");
    // The moov's size does not depend on the chunk offset it holds.
    const qsizetype moovSize = mp4Moov(tags, frames, 0).size();
    const QByteArray moov = mp4Moov(tags, frames, quint32(ftyp.size() + moovSize + 8));
    return ftyp + moov + atom("mdat", kSilentAacFrame.repeated(frames));
}

// ---------------------------------------------------------------- ASF

// A GUID as ASF stores it: the first three fields little-endian.
QByteArray guid(const char *text)
{
    QByteArray b = QUuid(QLatin1String(text)).toRfc4122();
    std::reverse(b.begin(), b.begin() + 4);
    std::reverse(b.begin() + 4, b.begin() + 6);
    std::reverse(b.begin() + 6, b.begin() + 8);
    return b;
}

QByteArray asfObject(const char *id, const QByteArray &payload)
{
    return guid(id) + le64(quint64(24 + payload.size())) + payload;
}

// A text as ASF keeps it: UTF-16LE with a terminating zero; nothing when empty.
QByteArray asfString(const QString &text)
{
    return text.isEmpty() ? QByteArray() : utf16le(text) + QByteArray(2, '\0');
}

QByteArray asfDescriptor(const QString &name, quint16 type, const QByteArray &value)
{
    const QByteArray n = asfString(name);
    return le16(quint32(n.size())) + n + le16(type) + le16(quint32(value.size())) + value;
}

constexpr int kAsfRate = 8000; // PCM, 8-bit mono: one byte a sample
constexpr int kAsfPacketMs = 250;
constexpr int kAsfPayload = kAsfRate * kAsfPacketMs / 1000;
constexpr int kAsfPrerollMs = 3000;
constexpr int kAsfPacketSize = 12 + 15 + kAsfPayload;

// One data packet holding one media object, whole: error correction data,
// payload parsing information (no packet length: the fixed size of the file
// properties; one padding byte; send time; duration), then a single payload
// with its replicated data (object size and presentation time).
QByteArray asfPacket(int index)
{
    const quint32 sendTime = quint32(index * kAsfPacketMs);
    QByteArray packet("\x82\x00\x00", 3);
    packet += char(0x08); // single payload, padding length a byte
    packet += char(0x5D); // replicated data length, offset (DWORD), object number, stream number: bytes
    packet += '\0';       // padding
    packet += le32(sendTime) + le16(kAsfPacketMs);
    packet += char(0x81); // key frame, stream 1
    packet += char(index & 0xFF);
    packet += le32(0);
    packet += char(8);
    packet += le32(kAsfPayload) + le32(sendTime + kAsfPrerollMs);
    packet += QByteArray(kAsfPayload, char(0x80)); // silence in unsigned 8-bit PCM
    return packet;
}

QByteArray asfFile(const FixtureTags &tags, int seconds)
{
    const char *fileId = "4D7E3F0A-1B2C-4E5F-8A9B-0C1D2E3F4A5B";
    const int packets = seconds * 1000 / kAsfPacketMs;

    QByteArray dataObject = guid("75B22636-668E-11CF-A6D9-00AA0062CE6C")
        + le64(quint64(50) + quint64(packets) * kAsfPacketSize) + guid(fileId) + le64(quint64(packets)) + le16(0x0101);
    for (int i = 0; i < packets; ++i)
        dataObject += asfPacket(i);

    const QByteArray waveFormat =
        le16(1) /* PCM */ + le16(1) + le32(kAsfRate) + le32(kAsfRate) + le16(1) + le16(8) + le16(0);
    const QByteArray streamProperties =
        asfObject("B7DC0791-A9B7-11CF-8EE6-00C00C205365",
                  guid("F8699E40-5B4D-11CF-A8FD-00805F5C442B")       /* audio */
                      + guid("20FB5700-5B55-11CF-A8FD-00805F5C442B") /* no EC */
                      + le64(0) + le32(quint32(waveFormat.size())) + le32(0) + le16(1) + le32(0) + waveFormat);
    const QByteArray headerExtension = asfObject("5FBF03B5-A92E-11CF-8EE3-00C00C205365",
                                                 guid("ABD3D211-A9BA-11CF-8EE6-00C00C205365") + le16(6) + le32(0));

    const QByteArray title = asfString(tags.title);
    const QByteArray author = asfString(tags.artist);
    const QByteArray contentDescription = asfObject("75B22633-668E-11CF-A6D9-00AA0062CE6C",
                                                    le16(quint32(title.size())) + le16(quint32(author.size())) + le16(0)
                                                        + le16(0) + le16(0) + title + author);
    QByteArray descriptors;
    int count = 0;
    const auto addText = [&](const char *name, const QString &value) {
        if (value.isEmpty())
            return;
        descriptors += asfDescriptor(QLatin1String(name), 0, asfString(value));
        ++count;
    };
    addText("WM/AlbumTitle", tags.album);
    addText("WM/Genre", tags.genre);
    if (tags.year != 0)
        addText("WM/Year", QString::number(tags.year));
    if (tags.track != 0) {
        descriptors += asfDescriptor(QStringLiteral("WM/TrackNumber"), 3 /* DWORD */, le32(quint32(tags.track)));
        ++count;
    }
    const QByteArray extendedContentDescription =
        asfObject("D2D0A440-E307-11D2-97F0-00A0C95EA850", le16(quint32(count)) + descriptors);

    // The file properties hold the whole file's size, so they come last.
    const qsizetype headerSize = 30 + (24 + 80) + streamProperties.size() + headerExtension.size()
        + contentDescription.size() + extendedContentDescription.size();
    const quint64 fileSize = quint64(headerSize + dataObject.size());
    const quint64 hundredNs = 10000; // a millisecond in 100 ns units
    const QByteArray fileProperties =
        asfObject("8CABDCA1-A947-11CF-8EE4-00C00C205365",
                  guid(fileId) + le64(fileSize) + le64(0) + le64(quint64(packets))
                      + le64(quint64(seconds * 1000 + kAsfPrerollMs) * hundredNs)
                      + le64(quint64(seconds * 1000) * hundredNs) + le64(kAsfPrerollMs) + le32(0x02) /* seekable */
                      + le32(kAsfPacketSize) + le32(kAsfPacketSize) + le32(kAsfRate * 8));
    const QByteArray children =
        fileProperties + streamProperties + headerExtension + contentDescription + extendedContentDescription;
    const QByteArray header = guid("75B22630-668E-11CF-A6D9-00AA0062CE6C") + le64(quint64(30 + children.size()))
        + le32(5) + char(1) + char(2) + children;
    if (header.size() != headerSize)
        return {};
    return header + dataObject;
}

} // namespace

// ---------------------------------------------------------------- writers

bool writeMp3Id3v1(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeBytes(path, mpegFrames(seconds) + id3v1Tag(tags));
}

bool writeMp3Id3v22(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeMp3WithId3v2(path, 2, tags, TextEncoding::Utf16WithBom, seconds);
}

bool writeMp3Id3v23Utf16(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeMp3WithId3v2(path, 3, tags, TextEncoding::Utf16WithBom, seconds);
}

bool writeMp3Id3v23Latin1(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeMp3WithId3v2(path, 3, tags, TextEncoding::Latin1, seconds);
}

bool writeMp3Id3v24Utf8(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeMp3WithId3v2(path, 4, tags, TextEncoding::Utf8, seconds);
}

bool writeMp3Ape(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeBytes(path, mpegFrames(seconds) + apeTag(tags));
}

bool writeFlac(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeBytes(path, flacFile(tags, seconds));
}

bool writeOggVorbis(const QString &path, const FixtureTags &tags, int seconds)
{
    const QByteArray file = oggVorbisFile(tags, seconds);
    return !file.isEmpty() && writeBytes(path, file);
}

bool writeMp4(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeBytes(path, mp4File(tags, seconds));
}

bool writeAsf(const QString &path, const FixtureTags &tags, int seconds)
{
    const QByteArray file = asfFile(tags, seconds);
    return !file.isEmpty() && writeBytes(path, file);
}

bool writeId3v2HugeDeclaredSize(const QString &path)
{
    const QByteArray frame = id3v2Frame(3, "TIT2", id3Text(QStringLiteral("Titolo enorme"), TextEncoding::Latin1));
    return writeBytes(path, id3v2Header(3, 0, 100 * 1024 * 1024) + frame + mpegFrames(1));
}

bool writeId3v2FrameBeyondFile(const QString &path)
{
    const QByteArray good = id3v2Frame(3, "TPE1", id3Text(QStringLiteral("Artista intero"), TextEncoding::Latin1));
    const QByteArray audio = mpegFrames(1);
    const QByteArray content = id3Text(QStringLiteral("Titolo"), TextEncoding::Latin1);
    const QByteArray broken = id3v2Frame(3, "TIT2", content, quint32(audio.size() + (1 << 20)));
    const QByteArray body = good + broken;
    return writeBytes(path, id3v2Header(3, 0, quint32(body.size())) + body + audio);
}

bool writeId3v2Unsynchronised(const QString &path, const FixtureTags &tags, int seconds)
{
    // In 2.3 the frames are built first and the whole tag body is then
    // unsynchronised; the header gives the size after that.
    const QByteArray body =
        unsynchronise(id3v2Frames(tags, 3, TextEncoding::Utf16WithBom) + QByteArray(kId3v2Padding, '\0'));
    return writeBytes(path, id3v2Header(3, 0x80, quint32(body.size())) + body + mpegFrames(seconds));
}

bool writeId3v2Utf16WithoutBom(const QString &path, const FixtureTags &tags, int seconds)
{
    return writeMp3WithId3v2(path, 3, tags, TextEncoding::Utf16LeWithoutBom, seconds);
}

bool writeId3v2InvalidUtf8(const QString &path, int seconds)
{
    const QByteArray good = id3v2Frame(4, "TPE1", id3Text(QStringLiteral("Artista"), TextEncoding::Utf8));
    static const char text[] = "\x03"
                               "Ciao \xC3\x28 mondo \xFF\xFE\x80";
    const QByteArray bad = id3v2Frame(4, "TIT2", QByteArray(text, sizeof text - 1));
    return writeBytes(path, id3v2Tag(4, good + bad) + mpegFrames(seconds));
}

bool writeTruncatedFlac(const QString &path)
{
    FixtureTags tags;
    tags.artist = QStringLiteral("Tronco");
    tags.title = QStringLiteral("Tagliato a metà");
    const QByteArray file = flacFile(tags, 1);
    // "fLaC", the STREAMINFO block (4 + 34 bytes), the comment block's
    // header, and half of that block.
    const qsizetype commentsStart = 4 + 38 + 4;
    const qsizetype commentsSize = vorbisComments(tags).size();
    return writeBytes(path, file.left(commentsStart + commentsSize / 2));
}

bool writeEmpty(const QString &path)
{
    return writeBytes(path, QByteArray());
}
