#pragma once

// What the commands that read a drive or write a list (import cd, which-disc,
// search, export) share.

#include "catalogue/Export.h"
#include "tools/cli/Cli.h"

#include <QChar>
#include <QString>

#include <cstddef>
#include <functional>

namespace cli {

// "d" or "d:", a CD-ROM drive as the drive selector lists it, in lower case.
// Throws UsageError for any other text, CommandFailed when no such drive is listed.
QChar cdDriveLetter(const QString &text);

// "--format tsv|csv|m3u8|html" (tsv when absent), taken out of `args`.
exporting::Format takeFormat(Arguments &args);
// "--drive LETTER" ("d" or "d:"; any letter, mapped or not), or a null QChar.
QChar takeDrive(Arguments &args);

// A writer of rows to the standard output, and its end: the summary, and on
// the standard error the songs an M3U8 playlist left out.
exporting::Writer rowWriter(exporting::Format format, exporting::Listing listing);
void finishRows(exporting::Writer &writer);
// Writes `count` rows to standard output in `format`, then their end.
void writeRows(exporting::Format format, exporting::Listing listing, std::size_t count,
               const std::function<exporting::Row(std::size_t)> &row);

} // namespace cli
