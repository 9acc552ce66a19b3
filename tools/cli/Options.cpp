/*
 * Shared option parsing and row output for the commands. Drive and format texts are checked here
 * and turned into values, with UsageError for a malformed one, while a well-formed letter that is
 * no listed CD drive gives CommandFailed. Rows go through an exporting::Writer whose bytes leave
 * by way of write(), and finishRows has to close it before its count of left-out songs is
 * reported.
 */
#include "tools/cli/Options.h"

#include "importers/DiscImport.h"
#include "platform/Drives.h"

#include <cstdio>

namespace cli {

namespace {

bool isDriveText(const QString &text)
{
    // The length tests come first so that text[0] and text[1] exist when read; the 0x80 bound
    // refuses letters such as è, which isLetter accepts.
    return !text.isEmpty() && text.size() <= 2 && (text.size() == 1 || text[1] == u':') && text[0].isLetter()
        && text[0].unicode() < 0x80;
}

} // namespace

QChar cdDriveLetter(const QString &text)
{
    if (!isDriveText(text))
        throw UsageError();
    // Tells the two failures apart: no CD drive at all, or some but not this letter.
    bool anyCd = false;
    for (const Drive &drive : drives().drives()) {
        anyCd = anyCd || drive.cdRom;
        if (drive.cdRom && drive.letter.toLower() == text[0].toLower())
            return text[0].toLower();
    }
    if (!anyCd)
        throw CommandFailed(importers::noCdDriveMessage());
    throw CommandFailed(
        QStringLiteral("Il drive %1: non è un lettore CD né un'immagine di disco montata.").arg(text[0].toLower()));
}

exporting::Format takeFormat(Arguments &args)
{
    const QString name = args.takeOption(QStringLiteral("--format"));
    if (name.isEmpty())
        return exporting::Format::Tsv;
    const std::optional<exporting::Format> format = exporting::formatNamed(name);
    if (!format)
        throw UsageError();
    return *format;
}

QChar takeDrive(Arguments &args)
{
    const QString text = args.takeOption(QStringLiteral("--drive"));
    if (text.isEmpty())
        return QChar();
    if (!isDriveText(text))
        throw UsageError();
    return text[0].toLower();
}

exporting::Writer rowWriter(exporting::Format format, exporting::Listing listing)
{
    return exporting::Writer(format, std::move(listing), [](std::string &bytes) { write(bytes); });
}

void finishRows(exporting::Writer &writer)
{
    writer.finish();
    if (writer.leftOut() > 0)
        std::fprintf(
            stderr, "%zu canzoni lasciate fuori: nessun percorso su questa macchina (a quelle dei CD lo dà --drive).\n",
            writer.leftOut());
}

void writeRows(exporting::Format format, exporting::Listing listing, std::size_t count,
               const std::function<exporting::Row(std::size_t)> &row)
{
    exporting::Writer writer = rowWriter(format, std::move(listing));
    for (std::size_t i = 0; i < count; ++i)
        writer.add(row(i));
    finishRows(writer);
}

} // namespace cli
