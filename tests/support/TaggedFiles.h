#pragma once

#include <QString>

// Small song files with tags, written byte by byte by the tests themselves, so
// that the tag reader meets every kind of tag without a single file kept in the
// sources. Each file is audio of its format as TagLib reads it (silence of the
// stated time); no player has been tried on them.
//
// The tags written into a fixture; a text left empty and a number 0 are not
// written at all.
struct FixtureTags {
    QString artist, title, album, genre;
    int year = 0, track = 0;
};

// Each writes a small, valid audio file at `path` (a host path; its parent
// folders are made) holding `tags` in the named kind of tag, with a playing
// time of `seconds` whole seconds (at least 1). Returns false when the file
// could not be written.
//
// The MP3 files are MPEG-1 Layer III frames at 128 kbit/s, 44.1 kHz, stereo,
// each 417 bytes of header and zeros (silence), with no Xing/Info header:
// TagLib takes the length from the bitrate and the size of the frames, and
// there are just enough frames for that to reach `seconds`. TagLib 1.13 reads
// 128 kbit/s, 44100 Hz, 2 channels; for 3 seconds 116 frames, 3023 ms.
//
// ID3v1.1: Latin-1 texts cut to 30 bytes, the track in the comment's last
// byte and the genre as its index in the ID3v1 list (none when the name is not
// in it).
bool writeMp3Id3v1(const QString &path, const FixtureTags &tags, int seconds);
// ID3v2.2 (three-letter frames TP1, TT2, TAL, TCO, TYE, TRK), texts in
// UTF-16 with a byte order mark (encoding 1).
bool writeMp3Id3v22(const QString &path, const FixtureTags &tags, int seconds);
// ID3v2.3 text frames in UTF-16, little-endian with a byte order mark (encoding 1).
bool writeMp3Id3v23Utf16(const QString &path, const FixtureTags &tags, int seconds);
// ID3v2.3 text frames in Latin-1 (encoding 0); a character outside Latin-1 is
// written as '?'.
bool writeMp3Id3v23Latin1(const QString &path, const FixtureTags &tags, int seconds);
// ID3v2.4 text frames in UTF-8 (encoding 3), the year in TDRC.
bool writeMp3Id3v24Utf8(const QString &path, const FixtureTags &tags, int seconds);
// An APEv2 tag, with header and footer, after the last MPEG frame.
bool writeMp3Ape(const QString &path, const FixtureTags &tags, int seconds);
// FLAC, mono 16-bit 44.1 kHz, STREAMINFO (with the sample count and the MD5 of
// the silence), a VORBIS_COMMENT block and frames of constant subframes.
// TagLib 1.13: the exact length (3000 ms for 3 s), 1 kbit/s.
bool writeFlac(const QString &path, const FixtureTags &tags, int seconds);
// Ogg Vorbis, mono 44.1 kHz: the three Vorbis headers (the setup one with a
// single floor 1, residue and mode) and one-byte audio packets of an unused
// floor (silence), the last page's granule position giving the exact length.
// TagLib 1.13: 3000 ms for 3 s, 1 kbit/s.
bool writeOggVorbis(const QString &path, const FixtureTags &tags, int seconds);
// MP4 (.m4a) of AAC-LC mono 44.1 kHz silent frames, tags in iTunes-style
// moov/udta/meta/ilst atoms (©ART, ©nam, ©alb, ©gen, ©day, trkn). The track
// holds whole frames of 1024 samples: TagLib 1.13 reads 3019 ms for 3 s, and
// 2 kbit/s from the esds.
bool writeMp4(const QString &path, const FixtureTags &tags, int seconds);
// ASF (.wma): the artist and title in the Content Description object, the
// album, genre, year (strings) and track (a DWORD) in the Extended Content
// Description object; the stream is PCM, 8 kHz, 8-bit mono, in data packets
// of 250 ms, with a preroll of 3 s. TagLib 1.13: 3000 ms for 3 s, 64 kbit/s.
bool writeAsf(const QString &path, const FixtureTags &tags, int seconds);

// Broken files. TagLib must give empty or partial tags for each, without a
// crash and without a wait.
//
// An ID3v2.3 header declaring a tag of 100 MB, then a TIT2 frame
// "Titolo enorme" and a second of MPEG frames: the file is about 16 kB.
// TagLib 1.13 reads the title, and no audio (length 0).
bool writeId3v2HugeDeclaredSize(const QString &path);
// An ID3v2.3 tag holding a good TPE1 frame "Artista intero", then a TIT2
// frame whose size runs 1 MB past the end of the file, then a second of MPEG
// frames. TagLib 1.13 reads the artist, no title, 1 s.
bool writeId3v2FrameBeyondFile(const QString &path);
// ID3v2.3 with the header's unsynchronisation flag set: the text frames are
// UTF-16 (encoding 1), whose byte order mark FF FE (and any U+00FF or
// U+FFxx) makes 0xFF bytes that get a 0x00 put after them.
bool writeId3v2Unsynchronised(const QString &path, const FixtureTags &tags, int seconds);
// ID3v2.3 text frames of encoding 1 holding UTF-16 little-endian text with no
// byte order mark. TagLib 1.13 drops every such text: all tags empty, the year
// and track 0; the length is read.
bool writeId3v2Utf16WithoutBom(const QString &path, const FixtureTags &tags, int seconds);
// ID3v2.4: a good TPE1 "Artista" in UTF-8, and a TIT2 of encoding 3 whose
// bytes are not UTF-8 ("Ciao " 0xC3 0x28 " mondo " 0xFF 0xFE 0x80). TagLib 1.13
// reads the artist and an empty title.
bool writeId3v2InvalidUtf8(const QString &path, int seconds);
// A FLAC file cut in the middle of its VORBIS_COMMENT block, before any frame.
// TagLib 1.13 gives no file (a null FileRef).
bool writeTruncatedFlac(const QString &path);
// A file of 0 bytes (whatever the extension given). TagLib 1.13 takes an empty
// .mp3 for a valid MPEG file with empty tags and length 0; any other
// extension gives a null FileRef.
bool writeEmpty(const QString &path);
