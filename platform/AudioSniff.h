#pragma once

#include <cstddef>
#include <cstdint>

// A first look at a song file's head (its first bytes, 64 KiB or the whole
// file when shorter), before any tag library parses it: whether audio of a
// kind a tag can be read from begins there, past an ID3v2 tag. A file named
// ".mp3" that holds zeros, a picture or a document is given up at once
// instead of being searched end to end for an audio frame.
namespace audiosniff {

struct Look {
    bool audio = false;
    // The bytes the ID3v2 tag at the head declares (header and footer
    // included), 0 when there is none: a reader lets the tag be read whole.
    std::uint64_t id3v2Bytes = 0;
};

Look look(const unsigned char *head, std::size_t size);

} // namespace audiosniff
