/*
 * Turns a kind into its shown word and back; kindFromWord compares with kindWord's own results, so
 * the two directions agree, but a new kind has to join both the switch and the loop.
 */
#include "store/CollectionKind.h"

QString kindWord(CollectionKind kind)
{
    switch (kind) {
    case CollectionKind::Cd:
        return QStringLiteral("CD");
    case CollectionKind::Playlist:
        return QStringLiteral("Playlist");
    case CollectionKind::File:
        return QStringLiteral("File");
    case CollectionKind::Folder:
        return QStringLiteral("[cartella]");
    }
    return {};
}

std::optional<CollectionKind> kindFromWord(const QString &word)
{
    for (CollectionKind kind :
         {CollectionKind::Cd, CollectionKind::Playlist, CollectionKind::File, CollectionKind::Folder}) {
        if (word == kindWord(kind))
            return kind;
    }
    return std::nullopt;
}
