#include "platform/AudioSniff.h"

#include <cstring>
#include <string_view>

namespace audiosniff {

namespace {

std::uint64_t id3v2Size(const unsigned char *p, std::size_t size)
{
    if (size < 10 || std::memcmp(p, "ID3", 3) != 0)
        return 0;
    for (int i = 6; i < 10; ++i) {
        if (p[i] & 0x80)
            return 0; // not synchsafe: no tag
    }
    const std::uint64_t body = (std::uint64_t(p[6]) << 21) | (std::uint64_t(p[7]) << 14) | (std::uint64_t(p[8]) << 7) | p[9];
    const bool footer = (p[5] & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}

bool startsWith(const unsigned char *p, std::size_t size, std::string_view magic, std::size_t at = 0)
{
    return size >= at + magic.size() && std::memcmp(p + at, magic.data(), magic.size()) == 0;
}

// The containers whose first bytes name them.
bool knownContainer(const unsigned char *p, std::size_t size)
{
    static constexpr std::string_view kAtStart[] = {"fLaC", "OggS", "RIFF", "RIFX", "FORM", "MAC ", "wvpk",
                                                    "MPCK", "MP+",  "TTA1", "DSD ", "FRM8", "APETAGEX",
                                                    std::string_view("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8)};
    for (std::string_view magic : kAtStart) {
        if (startsWith(p, size, magic))
            return true;
    }
    // MP4 and its kin: a box's size, then its type.
    static constexpr std::string_view kBoxes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"};
    for (std::string_view box : kBoxes) {
        if (startsWith(p, size, box, 4))
            return true;
    }
    return false;
}

// An MPEG audio frame header (layers I to III, any version) or an ADTS
// (AAC) header at `p`.
bool frameHeader(const unsigned char *p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    const int version = (p[1] >> 3) & 3;
    const int layer = (p[1] >> 1) & 3;
    if (layer == 0) // ADTS: version bits 0 or 1 (MPEG-4 / MPEG-2), sampling index below 13
        return (p[1] & 0xF6) == 0xF0 && ((p[2] >> 2) & 0x0F) < 13;
    const int bitrate = p[2] >> 4;
    const int rate = (p[2] >> 2) & 3;
    return version != 1 && bitrate != 15 && rate != 3;
}

bool mpegFrameWithin(const unsigned char *p, std::size_t size)
{
    for (std::size_t i = 0; i + 4 <= size; ++i) {
        const void *ff = std::memchr(p + i, 0xFF, size - i - 3);
        if (!ff)
            return false;
        i = std::size_t(static_cast<const unsigned char *>(ff) - p);
        if (frameHeader(p + i))
            return true;
    }
    return false;
}

} // namespace

Look look(const unsigned char *head, std::size_t size)
{
    Look seen;
    seen.id3v2Bytes = id3v2Size(head, size);
    // An ID3v2 tag is worth reading, whatever follows it, as far as the
    // file holds it.
    if (seen.id3v2Bytes > 0)
        seen.audio = true;
    else
        seen.audio = knownContainer(head, size) || mpegFrameWithin(head, size);
    return seen;
}

} // namespace audiosniff
