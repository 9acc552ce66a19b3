// verlindo-cli tags ARCHIVE_DIR CD|Playlist NUMBER | single | auto
// verlindo-cli read-tags ARCHIVE_DIR CD|Playlist NUMBER [--drive LETTER]
//
// The songs' tags as stored beside the archive, one line per song in its
// list file's order; and the tags of a collection read again from where its
// songs are.

#include "catalogue/ArchiveLoad.h"
#include "importers/FolderTags.h"
#include "importers/SongTagsRead.h"
#include "importers/UnreadableSongs.h"
#include "platform/Drives.h"
#include "platform/TextCodec.h"
#include "store/ListFile.h"
#include "tools/cli/Collections.h"
#include "tools/cli/Commands.h"
#include "tools/cli/Options.h"

namespace cli {

namespace {

QString numberText(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

// The collection's list file and its bytes, when the archive has it.
std::optional<QString> readCollection(const Archive &archive, const ChosenCollection &chosen, QByteArray &listBytes)
{
    ArchiveSettings settings;
    std::optional<QString> listFile;
    readArchive(archive, [&] {
        readArchiveSettings(archive, settings);
        listFile = collectionListFile(archive, settings, chosen.kind, chosen.number);
        if (listFile)
            listBytes = archive.readBytes(*listFile);
    });
    return listFile;
}

// The first CD drive the drive table lists, as the CD import starts on it.
QChar firstCdDrive()
{
    for (const Drive &drive : drives().drives()) {
        if (drive.cdRom)
            return drive.letter.toLower();
    }
    return QChar();
}

} // namespace

int tagsCommand(Arguments args)
{
    const QStringList rest = args.positional(2, 3);
    const ChosenCollection chosen = chosenCollection(rest);
    Archive &archive = openArchive(rest[0]);
    // The auto-scan folder's songs as its last scan found them, their tags
    // first brought up to date with their files.
    if (chosen.kind == CollectionKind::Folder)
        updateFolderTags(archive);
    QByteArray listBytes;
    std::vector<SongTags> tags;
    bool found = false;
    readArchive(archive, [&] {
        const std::optional<QString> listFile = readCollection(archive, chosen, listBytes);
        found = listFile.has_value();
        if (found)
            tags = importers::storedTags(archive, *listFile, listBytes);
    });
    if (!found)
        throw CommandFailed(QStringLiteral("Nell'archivio non c'è questa collezione."));
    std::size_t song = 0;
    textcodec::forEachLine(listBytes.constData(), std::size_t(listBytes.size()),
                           [&](const char *data, std::size_t size) {
        const SongTags &t = tags[song++];
        if (!listfile::isSong(std::string_view(data, size)))
            return;
        printFields({textcodec::decodeLine(data, size), t.artist, t.title, t.album, numberText(t.year), t.genre,
                     numberText(t.track), numberText(t.seconds)});
    });
    return 0;
}

int readTagsCommand(Arguments args)
{
    const QString driveText = args.takeOption(QStringLiteral("--drive"));
    const QStringList rest = args.positional(3, 3);
    const ChosenCollection chosen = chosenCollection(rest);
    Archive &archive = openArchive(rest[0]);
    QChar drive;
    if (chosen.kind == CollectionKind::Cd)
        drive = driveText.isEmpty() ? firstCdDrive() : cdDriveLetter(driveText);
    else if (!driveText.isEmpty())
        throw UsageError();
    QByteArray listBytes;
    if (!readCollection(archive, chosen, listBytes))
        throw CommandFailed(QStringLiteral("Nell'archivio non c'è questa collezione."));
    const importers::TagReadOutcome outcome =
        importers::rereadTags(archive, mapping(), tagReader(), chosen.kind, chosen.number, drive);
    if (!outcome.report.noReader.isEmpty())
        throw CommandFailed(QStringLiteral("Tag non letti: ") + outcome.report.noReader
                            + QStringLiteral(". I tag salvati restano come erano."));
    if (outcome.changed)
        throw CommandFailed(QStringLiteral("La collezione è cambiata mentre se ne leggevano i tag: nulla è cambiato."));
    print(importers::tagReadSummary(outcome));
    return 0;
}

int forgetUnreadableCommand(Arguments args)
{
    const QStringList rest = args.positional(1, 1);
    Archive &archive = openArchive(rest[0]);
    print(QStringLiteral("%1 file dimenticati").arg(importers::UnreadableSongs::forget(archive)));
    return 0;
}

} // namespace cli
