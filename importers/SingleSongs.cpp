#include "importers/SingleSongs.h"

#include "platform/TextCodec.h"
#include "store/ArchiveConfig.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace singlesongs {

namespace {

// The file's bytes, or nothing when there is no such file. A folder of that
// name is no list file: the write that follows reports it.
std::optional<QByteArray> readIfPresent(const QString &hostPath)
{
    if (!QFileInfo(hostPath).isFile())
        return std::nullopt;
    return listfile::readBytes(hostPath);
}

struct SongSearch {
    qsizetype lines = 0;
    bool found = false;
};

// Counts the lines of a song list and looks for `song` among them, exactly.
// Lines are compared as bytes: a line equals the song when it holds the
// song's own bytes, or when it is a line of Windows-1252 bytes (one character
// a byte) that reads as the song. No line is decoded otherwise.
SongSearch findSong(const QByteArray &list, const QString &song)
{
    const QByteArray encoded = textcodec::encode(song);
    const std::size_t encodedSize = std::size_t(encoded.size());
    const std::size_t characters = std::size_t(song.size());
    SongSearch search;
    textcodec::forEachLineMarked(list.constData(), std::size_t(list.size()),
                                 [&](const char *line, std::size_t length, bool ascii) {
        ++search.lines;
        if (search.found)
            return;
        if (length == encodedSize && std::memcmp(line, encoded.constData(), length) == 0)
            search.found = true;
        else if (!ascii && length == characters && !textcodec::isValidUtf8(line, length))
            search.found = textcodec::decodeLine(line, length) == song;
    });
    return search;
}

// The bytes of a list file made of the first `keep` lines of `old` (empty
// lines added when it has fewer) and then `line`, each ending in CR LF. The
// old lines keep their bytes; a file already in that form is copied as it is.
QByteArray listWithLine(const QByteArray &old, qsizetype keep, const QByteArray &line)
{
    const char *data = old.constData();
    const std::size_t size = std::size_t(old.size());
    std::size_t expected = 0; // where the next line starts if every line so far ended in CR LF
    bool written = true;
    qsizetype count = 0;
    std::size_t keptEnd = 0;
    textcodec::forEachLine(data, size, [&](const char *text, std::size_t length) {
        const std::size_t start = std::size_t(text - data);
        written = written && start == expected;
        expected = start + length + 2;
        if (++count == keep)
            keptEnd = expected;
    });
    written = written && expected == size;

    QByteArray out;
    if (written && count >= keep) {
        out.reserve(qsizetype(keptEnd) + line.size() + 2);
        out.append(data, qsizetype(keptEnd));
    } else {
        out.reserve(old.size() + 2 * keep + line.size() + 2);
        qsizetype n = 0;
        textcodec::forEachLine(data, size, [&](const char *text, std::size_t length) {
            if (n < keep) {
                out.append(text, qsizetype(length));
                out.append("\r\n", 2);
                ++n;
            }
        });
        for (; n < keep; ++n)
            out.append("\r\n", 2);
    }
    out.append(line);
    out.append("\r\n", 2);
    return out;
}

// Whole-file writes that can be taken back, last first.
class UndoableWrites {
public:
    void write(const QString &hostPath, std::optional<QByteArray> old, const QByteArray &bytes)
    {
        writeFileAtomically(hostPath, bytes);
        made_.push_back({hostPath, std::move(old)});
    }

    // Puts back what each write replaced, last write first; stops at the
    // first that cannot be put back, so the files written earlier stay ahead.
    void undo() noexcept
    {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            try {
                if (it->old)
                    writeFileAtomically(it->path, *it->old);
                else if (!QFile::remove(it->path))
                    return;
            } catch (...) {
                return;
            }
        }
    }

private:
    struct Made {
        QString path;
        std::optional<QByteArray> old;
    };
    std::vector<Made> made_;
};

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

QString refusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::Extension:
        return QStringLiteral("Scrivi un file con l' estensione appropriata, stabilita nel form avanzate.");
    case Refusal::Title:
        return QStringLiteral("Specifica un titolo per la canzone.");
    case Refusal::Duplicate:
        return QStringLiteral("Canzone già presente nell'archivio. Selezionane o scrivine un'altra.");
    case Refusal::LineBreak:
        return QStringLiteral("Il nome del file contiene un ritorno a capo. Scrivilo su una sola riga.");
    }
    return {};
}

bool hasRecognisedExtension(const QString &song, const QStringList &patterns)
{
    const QString ending = (QStringLiteral("*.") + song.right(3)).toLower();
    for (const QString &pattern : patterns) {
        if (pattern.toLower() == ending)
            return true;
    }
    return false;
}

Addition addSong(const ArchivePaths &paths, const QStringList &patterns, const QString &song, const QString &title)
{
    if (!hasRecognisedExtension(song, patterns))
        return {Refusal::Extension};
    if (title.isEmpty())
        return {Refusal::Title};
    const QString listPath = paths.fileList();
    const std::optional<QByteArray> list = readIfPresent(listPath);
    const SongSearch search = list ? findSong(*list, song) : SongSearch();
    if (search.found)
        return {Refusal::Duplicate};
    // A list file cannot hold a line break: the song would become two songs
    // and every later title would stand beside the wrong one.
    if (holdsLineBreak(song))
        return {Refusal::LineBreak};

    const QString titlesPath = paths.fileTitles();
    const std::optional<QByteArray> titles = readIfPresent(titlesPath);
    // The titles first: a failure after them leaves at most a title too many,
    // never a song without its title.
    UndoableWrites writes;
    try {
        writes.write(titlesPath, titles,
                     listWithLine(titles.value_or(QByteArray()), search.lines,
                                  textcodec::encode(listfile::singleLine(title))));
        writes.write(listPath, list,
                     listWithLine(list.value_or(QByteArray()), search.lines, textcodec::encode(song)));
        DirectIni ini(paths.configFile());
        config::writeHasSingleSongs(ini, true);
    } catch (...) {
        writes.undo();
        throw;
    }
    return {std::nullopt, int(search.lines + 1)};
}

} // namespace singlesongs
