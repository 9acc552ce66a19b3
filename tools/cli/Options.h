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

// Writes `count` rows to standard output in `format`; for M3U8 says on
// standard error how many songs were left out for having no path here.
void writeRows(exporting::Format format, exporting::Listing listing, std::size_t count,
               const std::function<exporting::Row(std::size_t)> &row);

} // namespace cli
