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
    if (hostPath.isEmpty())
        return {};
    if (hostPath.contains('\0') || hostPath.size() > tagwire::kLongestPath)
        return {}; // names no file
    std::unique_ptr<Reader> reader = take(stop);
    if (!reader)
        return {{}, stop && *stop ? TagReadResult::Stopped : TagReadResult::NoReader};
    const QByteArray request = hostPath + '\0';
    if (::send(reader->socket, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return {{}, TagReadResult::Failed}; // it died between two files
    QByteArray line;
    switch (waitForLine(*reader, Clock::now() + timeLimit_, stop, line)) {
    case Wait::Answered:
        if (const std::optional<TagReading> reading = tagwire::readingOf(line)) {
            giveBack(std::move(reader));
            return *reading;
        }
        return {{}, TagReadResult::Failed}; // an answer that is none: it is not to be trusted
    case Wait::Stopped:
        return {{}, TagReadResult::Stopped};
    case Wait::TimedOut:
    case Wait::Ended:
        break;
    }
    return {{}, TagReadResult::Failed};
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
