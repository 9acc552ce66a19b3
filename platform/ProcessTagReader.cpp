#include "platform/ProcessTagReader.h"

#include "platform/TagReaderWire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks at the caller's stop flag.
constexpr auto kSlice = std::chrono::milliseconds(50);
// How long a reader may take to start and greet.
constexpr auto kStartLimit = std::chrono::seconds(10);
// After a reader failed to start, the next attempt waits this long, so that
// a missing reader costs each file nothing.
constexpr auto kRetryAfter = std::chrono::seconds(5);
constexpr std::size_t kIdleKept = 8;
constexpr qsizetype kLongestAnswer = 64 * 1024;
// The most request bytes sent at once: well within what a socket holds, so
// that sending never waits on a reader.
constexpr qsizetype kLongestSending = 32 * 1024;

// Stops a reader and collects its exit in the background: one stuck in a
// read of a disc that does not answer may take its time to die.
void stopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

struct ProcessTagReader::Reader {
    pid_t pid = -1;
    int socket = -1;
    QByteArray buffer; // read past the last answer

    ~Reader()
    {
        if (socket >= 0)
            ::close(socket); // its input ends: an idle reader leaves by itself
        if (pid > 0) {
            const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
            if (done == 0)
                stopProcess(pid);
        }
    }
};

ProcessTagReader::ProcessTagReader(QString program, std::chrono::milliseconds timeLimit)
    : program_(std::move(program))
    , timeLimit_(timeLimit)
{
}

ProcessTagReader::~ProcessTagReader() = default;

QString ProcessTagReader::besideProgram()
{
    const QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    return QDir(folder).filePath(QStringLiteral("verlindo-tag-reader"));
}

SongTags ProcessTagReader::read(const QByteArray &hostPath)
{
    return readTags(hostPath).tags;
}

QString ProcessTagReader::problem()
{
    std::unique_ptr<Reader> reader = take(nullptr);
    if (reader) {
        giveBack(std::move(reader));
        return {};
    }
    const std::lock_guard<std::mutex> hold(lock_);
    return problem_;
}

TagReading ProcessTagReader::readTags(const QByteArray &hostPath, const std::atomic<bool> *stop)
{
    TagReading reading;
    readTagsOf({hostPath}, &reading, stop);
    return reading;
}

void ProcessTagReader::readTagsOf(const QList<QByteArray> &hostPaths, TagReading *into,
                                  const std::atomic<bool> *stop)
{
    for (qsizetype from = 0; from < hostPaths.size();)
        from = readRound(hostPaths, from, into, stop);
}

qsizetype ProcessTagReader::readRound(const QList<QByteArray> &hostPaths, qsizetype from, TagReading *into,
                                      const std::atomic<bool> *stop)
{
    // The requests of one round, as many as the socket takes at once
    // without waiting; a path that names no file gets empty tags unasked.
    QByteArray requests;
    std::vector<qsizetype> asked;
    qsizetype next = from;
    for (; next < hostPaths.size() && requests.size() < kLongestSending; ++next) {
        const QByteArray &path = hostPaths[next];
        if (path.isEmpty() || path.contains('\0') || path.size() > tagwire::kLongestPath) {
            into[next] = {};
            continue;
        }
        requests += path + '\0';
        asked.push_back(next);
    }
    if (asked.empty())
        return next;
    std::unique_ptr<Reader> reader = take(stop);
    if (!reader) {
        const TagReadResult result = stop && *stop ? TagReadResult::Stopped : TagReadResult::NoReader;
        for (qsizetype i = from; i < hostPaths.size(); ++i)
            into[i] = {{}, result};
        return hostPaths.size();
    }
    if (::send(reader->socket, requests.constData(), std::size_t(requests.size()), MSG_NOSIGNAL | MSG_DONTWAIT)
        != requests.size()) {
        into[asked.front()] = {{}, TagReadResult::Failed}; // it died between two files
        return asked.front() + 1;
    }
    // The reader answers in order: the first file unanswered in time is the
    // one that crashed or stalled it; those after it go to a new reader.
    for (const qsizetype i : asked) {
        QByteArray line;
        const Wait wait = waitForLine(*reader, Clock::now() + timeLimit_, stop, line);
        const std::optional<TagReading> reading =
            wait == Wait::Answered ? tagwire::readingOf(line) : std::optional<TagReading>();
        if (reading) {
            into[i] = *reading;
            continue;
        }
        if (wait == Wait::Stopped) {
            for (qsizetype rest = i; rest < hostPaths.size(); ++rest)
                into[rest] = {{}, TagReadResult::Stopped};
            return hostPaths.size();
        }
        into[i] = {{}, TagReadResult::Failed}; // an answer that is none is not to be trusted either
        return i + 1;
    }
    giveBack(std::move(reader));
    return next;
}

std::unique_ptr<ProcessTagReader::Reader> ProcessTagReader::take(const std::atomic<bool> *stop)
{
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!idle_.empty()) {
            std::unique_ptr<Reader> reader = std::move(idle_.back());
            idle_.pop_back();
            return reader;
        }
        if (!problem_.isEmpty() && Clock::now() - failedAt_ < kRetryAfter)
            return nullptr;
    }
    std::unique_ptr<Reader> reader = start(stop);
    const std::lock_guard<std::mutex> hold(lock_);
    if (reader)
        problem_.clear();
    return reader;
}

std::unique_ptr<ProcessTagReader::Reader> ProcessTagReader::start(const std::atomic<bool> *stop)
{
    const auto failed = [this](const QString &why) {
        const std::lock_guard<std::mutex> hold(lock_);
        problem_ = QStringLiteral("il lettore di tag \"%1\" non si avvia: %2").arg(program_, why);
        failedAt_ = Clock::now();
        return nullptr;
    };
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    auto reader = std::make_unique<Reader>();
    reader->socket = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    const QByteArray program = QFile::encodeName(program_);
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};
    const int spawned = ::posix_spawn(&reader->pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        reader->pid = -1;
        return failed(QString::fromLocal8Bit(std::strerror(spawned)));
    }
    QByteArray greeting;
    const Wait greeted = waitForLine(*reader, Clock::now() + kStartLimit, stop, greeting);
    if (greeted == Wait::Stopped)
        return nullptr;
    if (greeted != Wait::Answered || greeting + '\n' != tagwire::kGreeting)
        return failed(QStringLiteral("non risponde come dovrebbe"));
    return reader;
}

void ProcessTagReader::giveBack(std::unique_ptr<Reader> reader)
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (idle_.size() < kIdleKept)
        idle_.push_back(std::move(reader));
}

ProcessTagReader::Wait ProcessTagReader::waitForLine(Reader &reader, Clock::time_point deadline,
                                                     const std::atomic<bool> *stop, QByteArray &line)
{
    for (;;) {
        const qsizetype end = reader.buffer.indexOf('\n');
        if (end >= 0) {
            line = reader.buffer.left(end);
            reader.buffer.remove(0, end + 1);
            return Wait::Answered;
        }
        if (reader.buffer.size() > kLongestAnswer)
            return Wait::Ended;
        if (stop && *stop)
            return Wait::Stopped;
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return Wait::TimedOut;
        pollfd watched{reader.socket, POLLIN, 0};
        const auto slice = std::min<Clock::duration>(left, kSlice);
        const int ready = ::poll(&watched, 1, int(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
        if (ready < 0 && errno != EINTR)
            return Wait::Ended;
        if (ready <= 0)
            continue;
        char bytes[4096];
        const ssize_t got = ::recv(reader.socket, bytes, sizeof bytes, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return Wait::Ended;
        reader.buffer.append(bytes, got);
    }
}
