#pragma once

#include <QString>
#include <QStringList>

class Archive;

// Editing the list of recognised patterns ("*.mp3"): a working list, changed
// item by item and written back whole.
namespace patterns {

// The prompt's starting text: given back when the prompt is cancelled.
QString promptStart();

enum class Addition {
    Added,
    AlreadyPresent, // the same text, case included, is in the list
    Refused,        // not "*." at the start, or the prompt's starting text
};

// Adds the text of the prompt at the end of `list` when it is a new pattern.
// A pattern is free text beginning with "*.", taken as typed; a line break
// in it becomes a blank, as every value of config.ini is one line.
Addition addPattern(QStringList &list, const QString &text);

// Removes item `index`; false when there is no such item.
bool removePattern(QStringList &list, int index);

// An empty list is never written: with no pattern no file counts as a song.
bool canApply(const QStringList &list);

// Replaces the section of the patterns with the list, "est1" on, and saves
// the configuration file (snapshot access).
void writePatterns(Archive &archive, const QStringList &list);

} // namespace patterns
