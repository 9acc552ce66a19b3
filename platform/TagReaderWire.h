#pragma once

#include "platform/TagReader.h"

#include <QByteArray>

#include <optional>

// What the program and its tag reader process say to each other over a
// stream socket. The reader begins with its greeting line; then, for each
// request (a file's path, a NUL after it) it answers one line:
//
//   R TAB artist TAB title TAB album TAB genre TAB year TAB track TAB seconds TAB bitrate LF
//   N LF      (not audio: given up)
//
// Tag texts hold no control characters (SongTags), so no TAB or LF.
namespace tagwire {

inline constexpr char kGreeting[] = "verlindo-tag-reader 1\n";
// The longest path a request may carry.
inline constexpr qsizetype kLongestPath = 16 * 1024;

QByteArray answerOf(const TagReading &reading);
// The reading an answer line (its LF taken off) gives; nothing for a line
// that is none.
std::optional<TagReading> readingOf(const QByteArray &line);

} // namespace tagwire
