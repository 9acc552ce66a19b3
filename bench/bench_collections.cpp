// bench_collections: the collection commands on generated archives, one
// command per process, for bench/collections.sh to time with hyperfine beside
// their references.
//
//   bench_collections make DIR      writes DIR/list (5,000 collections of
//                                   1,000,000 songs in all), DIR/delete
//                                   (5,000 CDs) and DIR/singles (100,000
//                                   single songs)
//   bench_collections list ARCHIVE  the listing of the collections window
//                                   (CaricaElenco): rows, totals, the table
//   bench_collections delete ARCHIVE  "Elimina ..." on CD 1, answered Yes
//   bench_collections editor ARCHIVE  the single song editor's load into its table

#include "collections/CollectionEdit.h"
#include "collections/CollectionList.h"
#include "collections/SingleSongList.h"
#include "platform/Dialogs.h"
#include "platform/HostFiles.h"
#include "store/Archive.h"
#include "store/FileError.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kCollections = 5000;
constexpr int kSongsPerCollection = 200;
constexpr int kDeleteCds = 5000;
constexpr int kSingleSongs = 100000;

// splitmix64: the same bytes on every machine.
class Random {
public:
    std::uint64_t next()
    {
        // Unsigned arithmetic wraps modulo 2^64, which the sum and the multiplications below rely
        // on.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // From 0 to n - 1, for n above 0. The remainder is taken unsigned, before the cast to int, so
    // it is never negative.
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    // A fixed seed: a new Random starts the same sequence in every run.
    std::uint64_t state_ = 20261215;
};

// words() draws an index below 16, so the table must keep at least 16 entries.
const char *const kWords[] = {"Vento", "Cielo",   "Notte",  "Mare",    "Strada", "Amore", "Tempo",  "Luce",
                              "Sole",  "Pioggia", "Estate", "Inverno", "Citta",  "Fiume", "Stella", "Sogno"};

// Draws `count` words, repeats allowed, with one space between them and none at the ends; a count
// of 0 gives an empty text.
std::string words(Random &random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += kWords[random.below(16)];
    }
    return text;
}

// "Artista 12\Album (2004)\03 - Vento Cielo.mp3", 40 to 90 bytes.
std::string songPath(Random &random)
{
    // Artists run from 0 to 899, years from 1960 to 2019 and tracks from 1 to 16; the album has
    // one to three words and the title one to four.
    return "Artista " + std::to_string(random.below(900)) + "\\" + words(random, 1 + random.below(3)) + " ("
        + std::to_string(1960 + random.below(60)) + ")\\" + std::to_string(1 + random.below(16)) + " - "
        + words(random, 1 + random.below(4)) + ".mp3";
}

void writeFile(const std::string &path, const std::string &bytes)
{
    // Binary mode keeps the "\r\n" of the callers as written. The folder must exist already, since
    // fopen does not create it.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    // fclose counts too: buffered bytes may reach the disk only then, so a full disk can show up
    // there first.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "bench_collections: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The title keys of one kind and one exclusion in fifty.
void titles(std::string &config, std::string &exclusions, const char *prefix, int first, int count, Random &random)
{
    // Keys count from 1 whatever `first` is, while the title carries n: with first 2501, n = 2550
    // gives key cd50 and a title ending in 2550. The number also keeps titles apart when the same
    // two words are drawn again.
    for (int n = first; n < first + count; ++n) {
        const std::string key = prefix + std::to_string(n - first + 1);
        const std::string title = words(random, 2) + ' ' + std::to_string(n);
        config += key + '=' + title + "\r\n";
        // An exclusion repeats the key and the title exactly as they stand in the title section.
        if (n % 50 == 0)
            exclusions += key + '=' + title + "\r\n";
    }
}

void makeList(const std::string &root, Random &random)
{
    QDir().mkpath(QString::fromStdString(root + "/data"));
    // Collections 1 to 2500 are playlists and 2501 to 5000 are CDs.
    const int half = kCollections / 2;
    std::string config = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\n";
    std::string playlistExclusions, cdExclusions;
    titles(config, playlistExclusions, "pl", 1, half, random);
    config += "[TITOLI-CD]\r\n";
    titles(config, cdExclusions, "cd", half + 1, kCollections - half, random);
    // The exclusion sections come last because their text is complete only after both calls to
    // titles().
    config +=
        "[TITOLO-FILE]\r\nIsList=0\r\n[ESCLUDI-CD]\r\n" + cdExclusions + "[ESCLUDI-PLAYLIST]\r\n" + playlistExclusions;
    writeFile(root + "/config.ini", config);
    for (int n = 1; n <= kCollections; ++n) {
        std::string list;
        for (int s = 0; s < kSongsPerCollection; ++s)
            list += songPath(random) + "\r\n";
        // File numbers restart for the CDs, as the keys do: collection 2501 is written to
        // cdfile_1.dat and has the key cd1.
        const bool playlist = n <= half;
        writeFile(root + "/data/" + (playlist ? "plfile_" : "cdfile_") + std::to_string(playlist ? n : n - half)
                      + ".dat",
                  list);
    }
}

// CDs only, with ten songs each: the playlist sections are written but stay empty.
void makeDelete(const std::string &root, Random &random)
{
    QDir().mkpath(QString::fromStdString(root + "/data"));
    std::string config = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\n[TITOLI-CD]\r\n";
    std::string exclusions, unused;
    titles(config, exclusions, "cd", 1, kDeleteCds, random);
    config += "[TITOLO-FILE]\r\nIsList=0\r\n[ESCLUDI-CD]\r\n" + exclusions + "[ESCLUDI-PLAYLIST]\r\n";
    writeFile(root + "/config.ini", config);
    for (int n = 1; n <= kDeleteCds; ++n) {
        std::string list;
        for (int s = 0; s < 10; ++s)
            list += songPath(random) + "\r\n";
        writeFile(root + "/data/cdfile_" + std::to_string(n) + ".dat", list);
    }
}

void makeSingles(const std::string &root, Random &random)
{
    QDir().mkpath(QString::fromStdString(root + "/data"));
    writeFile(root + "/config.ini", "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLO-FILE]\r\nIsList=1\r\n");
    std::string list, titles;
    // Each pass adds one line to both texts, so line n of filelist.dat and line n of filetitle.dat
    // belong to the same song.
    for (int n = 0; n < kSingleSongs; ++n) {
        list += "C:\\Musica\\" + songPath(random) + "\r\n";
        titles += words(random, 1 + random.below(4)) + "\r\n";
    }
    writeFile(root + "/data/filelist.dat", list);
    writeFile(root + "/data/filetitle.dat", titles);
}

// "Elimina ..." answered Yes; its message is the only output.
class Yes : public IDialogs {
public:
    void showError(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void showMessage(const QString &text) override { std::printf("%s\n", qPrintable(text)); }
    // Every question gets Yes, so a command runs through without waiting for a user. The other
    // prompts return their default text or no choice at all.
    bool askQuestion(const QString &, const QString &) override { return true; }
    QString inputQuery(const QString &, const QString &, const QString &defaultText) override { return defaultText; }
    std::optional<QString> openFile(const QList<FileFilter> &, const QString &) override { return std::nullopt; }
    std::optional<QString> selectFolder(const QString &, const QString &) override { return std::nullopt; }
    std::optional<SavedFile> saveFile(const QList<FileFilter> &, const QString &) override { return std::nullopt; }
};

// Returns the exit code, so that main can end with it directly.
int usage()
{
    std::fprintf(stderr, "usage: bench_collections make DIR | list ARCHIVE | delete ARCHIVE | editor ARCHIVE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return usage();
    const std::string command = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    SystemHostFiles files;
    // Built for every command, but "make" does not use it: there the folder is only the parent of
    // the three archives it writes.
    Archive archive(ArchivePaths(QDir(folder).absolutePath() + QLatin1Char('/')), files);
    try {
        if (command == "make") {
            // One generator serves the three archives in turn, so a change in how many numbers
            // makeList draws also changes the contents of the other two.
            Random random;
            makeList(std::string(argv[2]) + "/list", random);
            makeDelete(std::string(argv[2]) + "/delete", random);
            makeSingles(std::string(argv[2]) + "/singles", random);
        } else if (command == "list") {
            // What CaricaElenco does: the listing, then its rows into the table's model.
            collections::CollectionListing listing = collections::listCollections(archive, false);
            collections::CollectionListModel model;
            model.setRows(std::move(listing.rows));
            std::printf("%d rows, %zu songs\n", model.rowCount(), listing.total());
        } else if (command == "delete") {
            Yes yes;
            // Names the collection by number and kind, and leaves the other three fields empty.
            collections::deleteCollection(archive, yes, {QStringLiteral("1"), QStringLiteral("CD"), {}, {}, {}}, false);
        } else if (command == "editor") {
            collections::SingleSongList songs;
            // Errors from the load only add a note to the printed line; the exit code stays 0.
            const QStringList errors = songs.load(archive);
            std::printf("%d songs%s\n", songs.rowCount(), errors.isEmpty() ? "" : ", files missing");
        } else {
            return usage();
        }
    } catch (const FileError &e) {
        // Only a FileError is turned into a message and exit code 1 here; a failed write in "make"
        // ends the process inside writeFile.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
