#include "tools/cli/Cli.h"

#include "catalogue/Export.h"
#include "importers/FolderTags.h"

#include "platform/HostFiles.h"
#include "platform/ProcessTagReader.h"
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "platform/SystemFileSystem.h"

#include <QDir>
#include <optional>

#include <condition_variable>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cli {

namespace {

std::string &buffer()
{
    static std::string out;
    return out;
}

void appendField(std::string &out, QByteArrayView field, bool first)
{
    if (!first)
        out += '\t';
    exporting::appendEscaped(out, std::string_view(field.data(), std::size_t(field.size())));
}

// Standard output, written by a thread of its own: a command that reads the
// archive holds it only while it reads, never while the program its output
// goes to (a pager, a slow pipe) takes its time. What waits beyond 64 MB
// waits in a temporary file. It may be held back, to be let go or dropped
// whole (a search read again).
class Output {
public:
    ~Output() { drain(); }

    void push(std::string &bytes)
    {
        if (bytes.empty())
            return;
        std::unique_lock<std::mutex> hold(lock_);
        // A file or a device such as /dev/null takes what it is given at
        // once: written here, with nothing to hand over.
        if (neverWaits() && !held_ && chunks_.empty() && !busy_) {
            hold.unlock();
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            std::fflush(stdout);
            bytes.clear();
            return;
        }
        if (!writer_.joinable())
            writer_ = std::thread([this] { writeOut(); });
        Chunk chunk;
        if (inMemory_ + bytes.size() > kInMemory && spillTo())
            chunk = spill(bytes);
        else
            inMemory_ += bytes.size();
        chunk.bytes.swap(bytes);
        bytes.clear();
        // A buffer written out before takes its place, its room kept: a
        // hundred megabytes of output would otherwise be as many fresh pages.
        if (!spare_.empty()) {
            bytes.swap(spare_.back());
            spare_.pop_back();
        }
        chunks_.push_back(std::move(chunk));
        wake_.notify_all();
    }

    void holdBack(bool held)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        held_ = held;
        wake_.notify_all();
    }

    void drop()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        chunks_.clear();
        inMemory_ = 0;
    }

    // Waits until everything is written.
    void drain()
    {
        std::unique_lock<std::mutex> hold(lock_);
        held_ = false;
        done_ = true;
        wake_.notify_all();
        hold.unlock();
        if (writer_.joinable())
            writer_.join();
        hold.lock();
        done_ = false;
    }

private:
    static constexpr std::size_t kInMemory = 64u << 20;

    // Whether standard output is a file or a device, never a pipe, a socket
    // or a terminal that may keep a writer waiting.
    static bool neverWaits()
    {
        static const bool never = [] {
            struct stat info;
            return ::fstat(STDOUT_FILENO, &info) == 0 && (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))
                && !::isatty(STDOUT_FILENO);
        }();
        return never;
    }
    static constexpr std::size_t kSpares = 4;

    struct Chunk {
        std::string bytes;     // in memory, or
        long spilled = -1;     // where it starts in the temporary file
        std::size_t size = 0;  // and how long it is
    };

    std::FILE *spillTo()
    {
        if (!spill_)
            spill_ = std::tmpfile();
        return spill_;
    }

    Chunk spill(std::string &bytes)
    {
        Chunk chunk;
        std::fseek(spill_, 0, SEEK_END);
        chunk.spilled = std::ftell(spill_);
        chunk.size = bytes.size();
        if (chunk.spilled < 0 || std::fwrite(bytes.data(), 1, bytes.size(), spill_) != bytes.size()) {
            // No room for it there: it waits in memory after all.
            chunk.spilled = -1;
            inMemory_ += bytes.size();
            return chunk;
        }
        std::fflush(spill_);
        bytes.clear();
        return chunk;
    }

    void writeOut()
    {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock<std::mutex> hold(lock_);
                wake_.wait(hold, [this] { return (!held_ && !chunks_.empty()) || (done_ && chunks_.empty()); });
                if (chunks_.empty())
                    return;
                chunk = std::move(chunks_.front());
                chunks_.pop_front();
                busy_ = true;
                if (chunk.spilled < 0)
                    inMemory_ -= chunk.bytes.size();
                else
                    chunk.bytes = readSpilled(chunk);
            }
            std::fwrite(chunk.bytes.data(), 1, chunk.bytes.size(), stdout);
            std::fflush(stdout);
            chunk.bytes.clear();
            const std::lock_guard<std::mutex> hold(lock_);
            busy_ = false;
            if (spare_.size() < kSpares)
                spare_.push_back(std::move(chunk.bytes));
        }
    }

    std::string readSpilled(const Chunk &chunk)
    {
        std::string bytes(chunk.size, '\0');
        std::fseek(spill_, chunk.spilled, SEEK_SET);
        bytes.resize(std::fread(bytes.data(), 1, chunk.size, spill_));
        return bytes;
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Chunk> chunks_;
    std::vector<std::string> spare_;
    std::size_t inMemory_ = 0;
    std::FILE *spill_ = nullptr;
    bool held_ = false;
    bool busy_ = false; // the writer is writing a chunk out
    bool done_ = false;
    std::thread writer_;
};

Output &output()
{
    static Output out;
    return out;
}

void writeOut(std::string &bytes)
{
    output().push(bytes);
}

void endRecord(std::string &out)
{
    out += '\n';
    if (out.size() > (1 << 20))
        writeOut(out);
}

} // namespace

Archive &openArchive(const QString &folder)
{
    static SystemHostFiles files;
    static std::optional<Archive> archive;
    archive.emplace(ArchivePaths(QDir(folder).absolutePath()), files);
    if (!archive->exists())
        throw NoArchive(folder);
    return *archive;
}

const IDriveTable &drives()
{
    static const SystemDriveTable table;
    return table;
}

ITagReader &tagReader()
{
    static ProcessTagReader reader(ProcessTagReader::besideProgram());
    return reader;
}

namespace {

void warnOfFolderTags(const importers::TagReadReport &report)
{
    const QString notes = importers::tagReadNotes(report, QStringLiteral("i tag salvati restano come erano"));
    if (!notes.isEmpty())
        warn(QStringLiteral("Tag della cartella automatica: ") + notes);
}

} // namespace

void warnIfFolderAway(const std::optional<FolderScan> &scan)
{
    if (scan && scan->away)
        warn(QStringLiteral("La cartella ad analisi automatica \"%1\" non è raggiungibile: si mostrano le canzoni e "
                            "i tag della sua ultima analisi.")
                 .arg(scan->folder.path));
}

LoadedArchive loadWithTags(Archive &archive)
{
    LoadedArchive loaded = loadArchive(archive, mapping());
    warnIfFolderAway(loaded.folderScan);
    if (loaded.settings.autoFolder.scan)
        warnOfFolderTags(importers::updateFolderTags(archive, mapping(), tagReader(), loaded.catalogue.get()));
    return loaded;
}

void updateFolderTags(Archive &archive)
{
    warnOfFolderTags(importers::updateFolderTags(archive, mapping(), tagReader(), nullptr));
}

void warn(const QString &text)
{
    if (text.isEmpty())
        return;
    flush();
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

const PathMapping &mapping()
{
    static const PathMapping paths(drives());
    return paths;
}

IFileSystem &fileSystem()
{
    static SystemFileSystem fs(mapping());
    return fs;
}

void printRecord(std::initializer_list<QByteArrayView> fields)
{
    std::string &out = buffer();
    for (const QByteArrayView &field : fields)
        appendField(out, field, &field == fields.begin());
    endRecord(out);
}

void printFields(const QStringList &fields)
{
    std::string &out = buffer();
    for (qsizetype i = 0; i < fields.size(); ++i)
        appendField(out, fields[i].toUtf8(), i == 0);
    endRecord(out);
}

void print(const QString &line)
{
    printRecord({line.toUtf8()});
}

void flush()
{
    writeOut(buffer());
    output().drain();
}

void holdOutput()
{
    writeOut(buffer());
    output().holdBack(true);
}

void releaseOutput()
{
    writeOut(buffer());
    output().holdBack(false);
}

void dropHeldOutput()
{
    buffer().clear();
    output().drop();
}

void write(std::string &bytes)
{
    writeOut(buffer()); // what was printed before comes first
    writeOut(bytes);
}

bool Arguments::takeFlag(const QString &flag)
{
    return args_.removeAll(flag) > 0;
}

QString Arguments::takeOption(const QString &option)
{
    const qsizetype at = args_.indexOf(option);
    if (at < 0)
        return QString();
    if (at + 1 >= args_.size())
        throw UsageError();
    const QString value = args_[at + 1];
    args_.remove(at, 2);
    return value;
}

QStringList Arguments::positional(int min, int max) const
{
    for (const QString &arg : args_) {
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError();
    }
    if (args_.size() < min || args_.size() > max)
        throw UsageError();
    return args_;
}

} // namespace cli
