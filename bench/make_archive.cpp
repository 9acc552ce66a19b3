// make_archive: writes the synthetic archives and the folder tree that the
// benchmarks run on. Everything comes from one fixed seed, so two runs write
// the same bytes.
//
//   make_archive songs OUT_DIR CD_COUNT [--stats]
//                                          an archive of CD_COUNT CD list files
//                                          of 250 to 750 songs each; with
//                                          --stats one CD in ten is excluded
//                                          (not one in fifty) and the preferred
//                                          chart is kind 4 on the CDs, the
//                                          statistics window's heaviest opening;
//                                          2000, 8000 and 20000 CDs make the
//                                          archives of 1, 4 and 10 million songs
//   make_archive tree OUT_DIR FILE_COUNT [ALBUMS]
//                                          OUT_DIR/tree, a music folder of
//                                           FILE_COUNT files, and OUT_DIR/scan,
//                                           an archive whose auto-scan folder is
//                                           C:\tree (C: being OUT_DIR); ALBUMS
//                                           per artist (9: some 2,100 folders;
//                                           18: some 4,100)
//   make_archive disc OUT_DIR FILE_COUNT   OUT_DIR/disc, the content of a data
//                                           CD: FILE_COUNT files in folders of 40
//   make_archive playlist OUT_DIR LINES    OUT_DIR/playlist.m3u of LINES lines,
//                                           and OUT_DIR/plarchive, an archive
//                                           with no collection
//   make_archive tags ARCHIVE_DIR 1        ARCHIVE_DIR/tags: a tag file for every
//                                           list file of ARCHIVE_DIR/data, nine
//                                           songs in ten tagged as a tagger
//                                           would (artist, title, album, year,
//                                           genre, track, time, bitrate)
//   make_archive chart-tags ARCHIVE_DIR 1  the same tag files, but of 300 genres
//                                           (a few common, a long tail of rare
//                                           ones), 500 artists (each with about
//                                           as many songs, so that the 20 largest
//                                           hold a twentieth) and years from 1950
//                                           to 2025: the charts at their largest
//   make_archive tagged-tree OUT_DIR FILE_COUNT
//                                          OUT_DIR/tagged, FILE_COUNT MP3 files
//                                           of six seconds with ID3v2.4 tags in
//                                           folders of 40
//   make_archive cd-disc OUT_DIR FILE_COUNT LIST_FILE
//                                          OUT_DIR/cd-disc, the content of a
//                                           data CD that holds the songs of
//                                           LIST_FILE (a CD's list file) and
//                                           more of the same kind, FILE_COUNT
//                                           empty files in all

#include "store/ArchivePaths.h"
#include "store/FileError.h"
#include "store/TagFile.h"
#include "tests/support/TaggedFiles.h"
#include "platform/HostFiles.h"
#include "platform/TextCodec.h"
#include <stdexcept>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>
#include <unistd.h>
#include <vector>

namespace {

// A generated file, written whole and flushed as the archive's own are.
void writeBenchFile(const QString &path, const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    if (!SystemHostFiles().write(path, {&view, 1}))
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The text planted in one song in kRareEvery: the benchmarks search for it.
constexpr std::string_view kRareWord = "Quetzalcoatl";
constexpr int kRareEvery = 5000;

// splitmix64: small, fast and the same on every machine, unlike the standard
// library's distributions.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed)
    {
    }

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number from lo to hi, both included.
    int between(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }
    bool oneIn(int n) { return next() % std::uint64_t(n) == 0; }

    template <typename List>
    const auto &pick(const List &list)
    {
        return list[next() % std::size(list)];
    }

private:
    std::uint64_t state_;
};

// Words of artist names, album and song titles. None of them holds the rare word.
constexpr std::string_view kFirstNames[] = {
    "Lucio",   "Fabrizio", "Franco",    "Mina",    "Adriano",   "Paolo",   "Gino",     "Lucio",  "Ornella", "Vasco",
    "Giorgio", "Luigi",    "Francesco", "Pino",    "Antonello", "Edoardo", "Fiorella", "Renato", "Gianna",  "Claudio",
    "Max",     "Laura",    "Eros",      "Luciano", "Zucchero",  "Ivano",   "Enzo",     "Raf",    "Umberto", "Angelo",
};
constexpr std::string_view kLastNames[] = {
    "Battisti",   "De Andre", "Battiato", "Mazzini",  "Celentano", "Conte",      "Paoli",      "Dalla",
    "Vanoni",     "Rossi",    "Gaber",    "Tenco",    "Guccini",   "Daniele",    "Venditti",   "Bennato",
    "Mannoia",    "Zero",     "Nannini",  "Baglioni", "Pezzali",   "Pausini",    "Ramazzotti", "Ligabue",
    "Fornaciari", "Fossati",  "Jannacci", "Tozzi",    "Ruggeri",   "Branduardi",
};
constexpr std::string_view kBands[] = {
    "Pooh",
    "Nomadi",
    "Matia Bazar",
    "Litfiba",
    "Subsonica",
    "Afterhours",
    "Negramaro",
    "Modena City Ramblers",
    "Premiata Forneria Marconi",
    "Banco del Mutuo Soccorso",
    "Le Orme",
    "Area",
    "Stadio",
    "Tiromancino",
    "The Beatles",
    "Pink Floyd",
    "Led Zeppelin",
    "Queen",
    "Dire Straits",
    "Genesis",
    "The Rolling Stones",
    "Deep Purple",
    "Eagles",
    "Supertramp",
    "Radiohead",
    "Depeche Mode",
    "The Cure",
    "Simple Minds",
};
constexpr std::string_view kWords[] = {
    "amore",   "sole",   "mare",  "notte",    "cuore",  "vento",   "strada",  "cielo",   "tempo",
    "canzone", "luna",   "sera",  "ragazza",  "estate", "inverno", "fiume",   "treno",   "stella",
    "giorno",  "parole", "sogno", "vita",     "casa",   "fuoco",   "pioggia", "nuvole",  "mondo",
    "storia",  "anima",  "luce",  "silenzio", "dolce",  "lontano", "grande",  "piccolo", "azzurro",
    "nero",    "bianco", "rosso", "nuovo",    "ultimo", "primo",   "eterno",  "perduto", "ancora",
    "sempre",  "domani", "ieri",  "insieme",  "via",    "love",    "night",   "dream",   "heart",
    "road",    "time",   "blue",  "fire",     "rain",   "river",   "home",    "light",
};
constexpr std::string_view kSmallWords[] = {"di", "del", "della", "e",   "il", "la",
                                            "le", "per", "in",    "con", "un", "una"};
// Song words with Windows-1252 accents (a grave a, grave e, acute e, grave o, grave u).
constexpr std::string_view kAccented[] = {
    "Perch\xE9", "Citt\xE0",    "Pi\xF9", "Per\xF2",     "Caff\xE8",  "Libert\xE0",
    "Verit\xE0", "Gi\xF9",      "Pu\xF2", "Felicit\xE0", "Poich\xE9", "Nostalgia di gioventu\xF9",
    "Met\xE0",   "Tiramis\xF9",
};
constexpr std::string_view kTopFolders[] = {"MP3", "Musica", "Compilation", "Album", "Varie"};
constexpr std::string_view kGenres[] = {
    "Cantautori", "Rock",  "Pop italiano", "Progressive",    "Jazz",
    "Classica",   "Blues", "Elettronica",  "Colonne sonore", "Folk",
};

std::string capitalized(std::string_view word)
{
    std::string text(word);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - ('a' - 'A'));
    return text;
}

std::string artistName(Random &random)
{
    if (random.oneIn(3))
        return std::string(random.pick(kBands));
    // One statement per draw: the operands of + may be evaluated in any order.
    std::string name(random.pick(kFirstNames));
    name += ' ';
    name += random.pick(kLastNames);
    return name;
}

// "Il sole della notte": two to four words.
std::string phrase(Random &random, int minWords, int maxWords)
{
    const int words = random.between(minWords, maxWords);
    std::string text = capitalized(random.pick(kWords));
    for (int i = 1; i < words; ++i) {
        text += ' ';
        text += random.oneIn(3) ? random.pick(kSmallWords) : random.pick(kWords);
    }
    return text;
}

// One song title; `accented` puts a Windows-1252 word into it.
std::string songTitle(Random &random, bool accented)
{
    std::string title = phrase(random, 3, 6);
    if (accented) {
        title += ' ';
        title += random.pick(kAccented);
    }
    return title;
}

// "07": two digits at least, as rippers number tracks.
// "Il sole della notte (1998)".
std::string albumTitle(Random &random)
{
    std::string title = phrase(random, 1, 5);
    title += " (" + std::to_string(random.between(1960, 2005)) + ')';
    return title;
}

std::string trackNumber(int n)
{
    std::string text = std::to_string(n);
    if (n < 10)
        text.insert(text.begin(), '0');
    return text;
}

std::string_view songExtension(Random &random)
{
    if (!random.oneIn(10))
        return ".mp3";
    return random.oneIn(2) ? ".wma" : ".ogg";
}

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "make_archive: %s\n", message.toLocal8Bit().constData());
    std::exit(1);
}

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        fail(QStringLiteral("cannot create folder %1").arg(path));
}

// The songs of one CD: albums of 8 to 16 tracks, each album in one format,
// under a top folder on one CD in three. Lines end with CR LF, as the archive
// writes them.
QByteArray cdListFile(Random &random, int songs, long long &songNumber)
{
    const std::string top = random.oneIn(3) ? std::string(random.pick(kTopFolders)) + "\\" : std::string();
    QByteArray bytes;
    int track = 0;
    int albumSize = 0;
    std::string albumFolder;
    std::string_view extension;
    for (int i = 0; i < songs; ++i) {
        if (track == albumSize) {
            track = 0;
            albumSize = random.between(8, 16);
            albumFolder = top + artistName(random) + '\\';
            albumFolder += albumTitle(random) + '\\';
            extension = songExtension(random);
        }
        ++track;
        std::string title = songTitle(random, random.oneIn(10));
        if (++songNumber % kRareEvery == 0) {
            title += ' ';
            title += kRareWord;
        }
        const std::string number = trackNumber(track);
        for (std::string_view part : {std::string_view(albumFolder), std::string_view(number), std::string_view(" - "),
                                      std::string_view(title), extension, std::string_view("\r\n")})
            bytes.append(part.data(), qsizetype(part.size()));
    }
    return bytes;
}

QByteArray iniText(const std::vector<std::string> &lines)
{
    QByteArray bytes;
    for (const std::string &line : lines) {
        bytes.append(line.data(), qsizetype(line.size()));
        bytes.append("\r\n");
    }
    return bytes;
}

// Which CDs are left out of the statistics, and whether the statistics
// window opens on its chart of the CDs.
struct SongArchiveShape {
    int excludeOneIn = 50;
    bool preferCdChart = false;
};

void writeSongArchive(const QString &outDir, int cdCount, const SongArchiveShape &shape)
{
    makeFolder(outDir + QStringLiteral("/data"));
    Random random(20240601);
    std::vector<std::string> titles;
    std::vector<std::string> excluded;
    long long songNumber = 0;
    for (int n = 1; n <= cdCount; ++n) {
        const QByteArray list = cdListFile(random, random.between(250, 750), songNumber);
        writeBenchFile(outDir + QStringLiteral("/data/cdfile_%1.dat").arg(n), list);
        const std::string title = "Raccolta MP3 n. " + std::to_string(n) + " - " + std::string(random.pick(kGenres));
        titles.push_back("cd" + std::to_string(n) + "=" + title);
        if (n % shape.excludeOneIn == 7) // a few CDs left out of the statistics
            excluded.push_back("cd" + std::to_string(n) + "=" + title);
    }

    std::vector<std::string> ini = {"\\\\NON MODIFICARE O CANCELLARE QUESTO FILE IN ALCUN MODO.",
                                    "[ESTENSIONI]",
                                    "est1=*.mp3",
                                    "est2=*.wma",
                                    "est3=*.ogg",
                                    "",
                                    "[TITOLI-PLAYLIST]",
                                    "",
                                    "[TITOLI-CD]"};
    ini.insert(ini.end(), titles.begin(), titles.end());
    ini.insert(ini.end(), {"", "[TITOLO-FILE]", "IsList=0", "", "[ESCLUDI-CD]"});
    ini.insert(ini.end(), excluded.begin(), excluded.end());
    ini.insert(ini.end(), {"", "[ESCLUDI-PLAYLIST]"});
    if (shape.preferCdChart)
        ini.insert(ini.end(), {"", "[STATISTICHE]", "Loadpref=1", "Tipo=4", "Sel=CD"});
    writeBenchFile(outDir + QStringLiteral("/config.ini"), iniText(ini));
    std::printf("%s: %d CD list files, %lld songs\n", outDir.toLocal8Bit().constData(), cdCount, songNumber);
}

// ---- The folder tree of the auto-scan benchmark ----

void touchFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(QStringLiteral("cannot create %1").arg(QString::fromStdString(path)));
    ::close(fd);
}

// A file name of an album folder: mostly songs (a few with upper-case
// extensions, one in ten with UTF-8 accents, as Linux names them), some
// covers, playlists and notes.
std::string treeFileName(Random &random, int track)
{
    const int kind = random.between(1, 100);
    if (kind <= 3)
        return "cover " + std::to_string(track) + ".jpg";
    if (kind <= 5)
        return "Folder" + std::to_string(track) + ".JPG";
    if (kind <= 7)
        return "note " + std::to_string(track) + ".txt";
    if (kind <= 8)
        return "playlist " + std::to_string(track) + ".m3u";
    std::string name = trackNumber(track) + " - " + phrase(random, 2, 5);
    if (random.oneIn(10))
        name += random.oneIn(2) ? " Perch\xC3\xA9" : " Citt\xC3\xA0";
    const int format = random.between(1, 100);
    name += format <= 80 ? ".mp3" : format <= 85 ? ".MP3" : format <= 92 ? ".wma" : ".ogg";
    return name;
}

struct TreeCounts {
    long long files = 0;
    long long folders = 0;
};

void fillAlbum(Random &random, const std::string &folder, int files, TreeCounts &counts)
{
    ::mkdir(folder.c_str(), 0755);
    ++counts.folders;
    for (int i = 1; i <= files; ++i)
        touchFile(folder + "/" + treeFileName(random, i));
    counts.files += files;
}

// tree/Genre/Artist/Album (Year)/files; one album in ten split into CD1 and CD2.
void writeTree(const QString &outDir, long long fileCount, int albumsPerArtist)
{
    const std::string root = QDir(outDir).absoluteFilePath(QStringLiteral("tree")).toStdString();
    makeFolder(QString::fromStdString(root));
    Random random(19980711);
    constexpr int kArtistsPerGenre = 18;
    const int albums = int(std::size(kGenres)) * kArtistsPerGenre * albumsPerArtist;
    const long long perAlbum = fileCount / albums;
    long long left = fileCount;
    int album = 0;
    TreeCounts counts{0, 1};
    for (std::string_view genre : kGenres) {
        const std::string genreFolder = root + "/" + std::string(genre);
        ::mkdir(genreFolder.c_str(), 0755);
        ++counts.folders;
        for (int a = 0; a < kArtistsPerGenre; ++a) {
            std::string artistFolder = genreFolder + '/' + artistName(random);
            artistFolder += ' ' + std::to_string(a + 1);
            ::mkdir(artistFolder.c_str(), 0755);
            ++counts.folders;
            for (int b = 0; b < albumsPerArtist; ++b) {
                ++album;
                // Sizes vary around the mean; the last album takes what is left.
                long long files = album == albums ? left : std::min(left, perAlbum + random.between(-40, 40));
                left -= files;
                const std::string albumFolder = artistFolder + '/' + albumTitle(random);
                if (random.oneIn(10) && files >= 2) {
                    ::mkdir(albumFolder.c_str(), 0755);
                    ++counts.folders;
                    fillAlbum(random, albumFolder + "/CD1", int(files / 2), counts);
                    fillAlbum(random, albumFolder + "/CD2", int(files - files / 2), counts);
                } else {
                    fillAlbum(random, albumFolder, int(files), counts);
                }
            }
        }
    }

    const QString scan = outDir + QStringLiteral("/scan");
    makeFolder(scan + QStringLiteral("/data"));
    writeBenchFile(scan + QStringLiteral("/config.ini"),
                   iniText({"[ESTENSIONI]", "est1=*.mp3", "est2=*.wma", "est3=*.ogg", "", "[AUTO-FOLDER]",
                            "StartFolderScan=1", "Autofolderpath=C:\\tree", "StartFolderRecurse=1",
                            "Foldtitle=Cartella musica", "", "[TITOLO-FILE]", "IsList=0"}));
    std::printf("%s: %lld files in %lld folders\n", root.c_str(), counts.files, counts.folders);
}

// ---- The data CD of the CD scan benchmark ----

// DIR/disc/Artist/Album/files, 40 files a folder: songs of the three first-run
// formats, covers and notes, one name in ten with UTF-8 accents.
void writeDisc(const QString &outDir, long long fileCount)
{
    const std::string root = QDir(outDir).absoluteFilePath(QStringLiteral("disc")).toStdString();
    makeFolder(QString::fromStdString(root));
    Random random(20011023);
    constexpr int kPerFolder = 40;
    TreeCounts counts{0, 1};
    std::string artistFolder;
    for (long long folder = 0; counts.files < fileCount; ++folder) {
        if (folder % 10 == 0) {
            artistFolder = root + '/' + artistName(random) + ' ' + std::to_string(folder / 10 + 1);
            ::mkdir(artistFolder.c_str(), 0755);
            ++counts.folders;
        }
        const int files = int(std::min<long long>(kPerFolder, fileCount - counts.files));
        fillAlbum(random, artistFolder + '/' + albumTitle(random) + ' ' + std::to_string(folder + 1), files, counts);
    }
    std::printf("%s: %lld files in %lld folders\n", root.c_str(), counts.files, counts.folders);
}

// ---- The data CD that one of the archive's CDs was imported from ----

// DIR/cd-disc: every song of `listFile` (paths from the disc's root, "\"
// between folders, UTF-8 or Windows-1252 as the archive keeps them) as an
// empty file at that path, in UTF-8 as Linux names it, then songs of the same
// shape from a seed of their own until `fileCount` files: a disc that holds
// that CD and more, so that the disc comparison finds it among the others.
void writeCdDisc(const QString &outDir, long long fileCount, const QString &listFile)
{
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(listFile));
    const QByteArray listed = list.readAll();
    const std::string root = QDir(outDir).absoluteFilePath(QStringLiteral("cd-disc")).toStdString();
    makeFolder(QString::fromStdString(root));
    std::unordered_set<std::string> written; // a path listed twice is one file
    std::string lastFolder;
    auto addSong = [&](QByteArrayView line) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || (long long)written.size() >= fileCount)
            return;
        std::string path = textcodec::decodeLine(line.data(), std::size_t(line.size())).toStdString();
        for (char &c : path) {
            if (c == '\\')
                c = '/';
        }
        if (!written.insert(path).second)
            return;
        const std::size_t cut = path.rfind('/');
        const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
        if (folder != lastFolder) {
            makeFolder(QString::fromStdString(root + '/' + folder));
            lastFolder = folder;
        }
        touchFile(root + '/' + path);
    };
    auto addLines = [&](const QByteArray &bytes) {
        qsizetype start = 0;
        while (start < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', start);
            if (end < 0)
                end = bytes.size();
            addSong(QByteArrayView(bytes).sliced(start, end - start));
            start = end + 1;
        }
    };
    addLines(listed);
    const long long fromList = (long long)written.size();
    Random random(20011024);
    long long songNumber = 0;
    while ((long long)written.size() < fileCount)
        addLines(cdListFile(random, 500, songNumber));
    std::printf("%s: %lld files, %lld of them the songs of %s\n", root.c_str(), (long long)written.size(), fromList,
                listFile.toLocal8Bit().constData());
}

// ---- The playlist of the playlist import benchmark ----

// "#EXTM3U", then for each song an "#EXTINF:" line and its path, as Winamp
// writes them; CR LF line ends.
void writePlaylist(const QString &outDir, long long lines)
{
    makeFolder(outDir + QStringLiteral("/plarchive/data"));
    Random random(19970423);
    QByteArray bytes = "#EXTM3U\r\n";
    long long written = 1;
    while (written < lines) {
        const std::string artist = artistName(random);
        const std::string title = songTitle(random, random.oneIn(10));
        if (written + 1 < lines) {
            bytes += "#EXTINF:" + QByteArray::number(random.between(90, 420)) + ',';
            bytes.append(artist.data(), qsizetype(artist.size()));
            bytes += " - ";
            bytes.append(title.data(), qsizetype(title.size()));
            bytes += "\r\n";
            ++written;
        }
        const std::string path =
            "C:\\Musica\\" + artist + "\\" + albumTitle(random) + "\\" + title + std::string(songExtension(random));
        bytes.append(path.data(), qsizetype(path.size()));
        bytes += "\r\n";
        ++written;
    }
    writeBenchFile(outDir + QStringLiteral("/playlist.m3u"), bytes);
    writeBenchFile(outDir + QStringLiteral("/plarchive/config.ini"),
                   iniText({"[ESTENSIONI]", "est1=*.mp3", "est2=*.wma", "est3=*.ogg", "", "[TITOLI-PLAYLIST]", "",
                            "[TITOLI-CD]", "", "[TITOLO-FILE]", "IsList=0"}));
    std::printf("%s/playlist.m3u: %lld lines, %lld bytes\n", outDir.toLocal8Bit().constData(), written,
                static_cast<long long>(bytes.size()));
}

SongTags randomTags(Random &random)
{
    SongTags tags;
    if (random.oneIn(10))
        return tags; // a file with no tag
    tags.artist = QString::fromStdString(artistName(random));
    tags.title = QString::fromStdString(phrase(random, 2, 5));
    tags.album = QString::fromStdString(phrase(random, 1, 4));
    tags.genre = QString::fromUtf8(random.pick(kGenres).data());
    tags.year = random.between(1955, 2025);
    tags.track = random.between(1, 18);
    tags.seconds = random.between(90, 420);
    tags.bitrate = random.oneIn(3) ? 320 : 192;
    return tags;
}

// 300 genres: each of kGenres in thirty styles, the first the most common.
class ManyGenres {
public:
    ManyGenres()
    {
        static constexpr std::string_view styles[] = {
            "",       "Indie ",  "Post ",   "Neo ",    "Acid ",     "Dark ",     "Nu ",    "Art ",
            "Free ",  "Latin ",  "Afro ",   "Nordic ", "Urban ",    "Surf ",     "Glam ",  "Garage ",
            "Hard ",  "Soft ",   "Space ",  "Lo-fi ",  "Power ",    "Desert ",   "Cool ",  "Electro ",
            "Gypsy ", "Alpine ", "Baroque ", "Tropical ", "Chamber ", "Cosmic "};
        for (std::string_view style : styles) {
            for (std::string_view genre : kGenres)
                names_.push_back(QString::fromUtf8(std::string(style).append(genre)));
        }
    }

    // A few genres hold most songs, hundreds a few each.
    const QString &pick(Random &random) const
    {
        const double u = double(random.next() % 1000000) / 1e6;
        return names_[std::min(names_.size() - 1, std::size_t(u * u * u * double(names_.size())))];
    }

private:
    std::vector<QString> names_;
};

// 500 artists of artistName's kind, each of them different.
std::vector<QString> manyArtists(Random &random)
{
    std::unordered_set<std::string> seen;
    std::vector<QString> names;
    while (names.size() < 500) {
        const std::string name = artistName(random);
        if (seen.insert(name).second)
            names.push_back(QString::fromStdString(name));
    }
    return names;
}

void writeTagFiles(const QString &archiveDir, const std::function<SongTags(Random &)> &tagsOf)
{
    Random random(20261217);
    const ArchivePaths paths(archiveDir + u'/');
    makeFolder(paths.tagsFolder());
    long long songs = 0;
    const QStringList lists = QDir(paths.dataFolder()).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    for (const QString &name : lists) {
        if (name == QLatin1String("filetitle.dat"))
            continue;
        QFile list(paths.dataFile(name));
        if (!list.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read ") + list.fileName());
        const QByteArray bytes = list.readAll();
        std::vector<SongTags> tags(tagfile::lineCount(bytes));
        for (SongTags &t : tags)
            t = tagsOf(random);
        songs += qint64(tags.size());
        writeBenchFile(paths.tagFileOf(paths.dataFile(name)), tagfile::format(bytes, tags));
    }
    std::printf("%s: tag files for %lld songs\n", paths.tagsFolder().toLocal8Bit().constData(), songs);
}

void writeChartTagFiles(const QString &archiveDir)
{
    Random names(300500);
    const ManyGenres genres;
    const std::vector<QString> artists = manyArtists(names);
    writeTagFiles(archiveDir, [&](Random &random) {
        SongTags tags = randomTags(random);
        if (tags.empty())
            return tags;
        tags.genre = genres.pick(random);
        tags.artist = artists[random.next() % artists.size()];
        tags.year = random.between(1950, 2025);
        return tags;
    });
}

void writeTaggedTree(const QString &outDir, long long fileCount)
{
    Random random(17122026);
    const QString root = outDir + QStringLiteral("/tagged");
    for (long long i = 0; i < fileCount; ++i) {
        const SongTags t = randomTags(random);
        const QString path = root
            + QStringLiteral("/%1/%2 - song %3.mp3")
                  .arg(i / 40, 4, 10, QLatin1Char('0'))
                  .arg(i % 40 + 1, 2, 10, QLatin1Char('0'))
                  .arg(i);
        if (!writeMp3Id3v24Utf8(path, {t.artist, t.title, t.album, t.genre, t.year, t.track}, 6))
            fail(QStringLiteral("cannot write ") + path);
    }
    std::printf("%s: %lld tagged MP3 files\n", root.toLocal8Bit().constData(), fileCount);
}

int usage()
{
    std::fputs("Uso: make_archive songs CARTELLA NUMERO_CD [--stats] | make_archive tree CARTELLA NUMERO_FILE [ALBUM]\n"
               "     make_archive disc CARTELLA NUMERO_FILE | make_archive playlist CARTELLA NUMERO_RIGHE\n"
               "     make_archive cd-disc CARTELLA NUMERO_FILE FILE_LISTA_CD\n"
               "     make_archive tags CARTELLA_ARCHIVIO 1 | make_archive chart-tags CARTELLA_ARCHIVIO 1\n"
               "     make_archive tagged-tree CARTELLA NUMERO_FILE\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const bool stats = argc == 5 && std::string(argv[4]) == "--stats";
    const bool cdDisc = argc == 5 && std::string(argv[1]) == "cd-disc";
    const bool albums = argc == 5 && std::string(argv[1]) == "tree";
    if (argc != 4 && !stats && !cdDisc && !albums)
        return usage();
    const std::string mode = argv[1];
    const QString outDir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const long long count = std::atoll(argv[3]);
    if (count <= 0)
        return usage();
    try {
        if (cdDisc)
            writeCdDisc(outDir, count, QString::fromLocal8Bit(argv[4]));
        else if (mode == "songs")
            writeSongArchive(outDir, int(count), stats ? SongArchiveShape{10, true} : SongArchiveShape{});
        else if (mode == "tree" && !stats)
            writeTree(outDir, count, albums ? std::max(1, std::atoi(argv[4])) : 9);
        else if (mode == "disc")
            writeDisc(outDir, count);
        else if (mode == "playlist")
            writePlaylist(outDir, count);
        else if (mode == "tags")
            writeTagFiles(outDir, randomTags);
        else if (mode == "chart-tags")
            writeChartTagFiles(outDir);
        else if (mode == "tagged-tree")
            writeTaggedTree(outDir, count);
        else
            return usage();
    } catch (const FileError &error) {
        fail(error.message());
    }
    return 0;
}
