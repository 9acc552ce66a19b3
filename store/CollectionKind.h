#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The kind of collection a song belongs to: a data CD, a playlist (a folder
// imported once is one too), a single song, or the auto-scan folder.
enum class CollectionKind : std::uint8_t {
    Cd,
    Playlist,
    File,
    Folder
};

// "CD", "Playlist", "File" or "[cartella]", as the lists show it.
QString kindWord(CollectionKind kind);

// The kind a shown word names (exactly, case counts); nothing for any other text.
std::optional<CollectionKind> kindFromWord(const QString &word);
