// verlindo-tag-reader: the programs' tag reader, a process of its own so that
// a song file that crashes or stalls TagLib takes down this process alone,
// which the program stops, restarts and goes on without (platform/
// ProcessTagReader.h). It reads requests on its standard input and answers
// on its standard output (platform/TagReaderWire.h), until its input ends.

#include "platform/TagLibReader.h"
#include "platform/TagReaderWire.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Answers are gathered and written together while more requests wait, so
// that the program wakes once for several files; never held longer than
// this, so that the program's time limit for a file stays that file's.
constexpr auto kLongestHold = std::chrono::milliseconds(100);

bool writeAll(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    for (qsizetype left = bytes.size(); left > 0;) {
        const ssize_t wrote = ::write(STDOUT_FILENO, data, std::size_t(left));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        data += wrote;
        left -= wrote;
    }
    return true;
}

// The requests, read from the standard input in blocks.
class Requests {
public:
    // The next path, up to its NUL. False at the input's end or on one too
    // long to be a path.
    bool next(QByteArray &path)
    {
        path.clear();
        for (;;) {
            const char *start = buffer_ + at_;
            const void *nul = std::memchr(start, 0, std::size_t(end_ - at_));
            const qsizetype piece = nul ? static_cast<const char *>(nul) - start : end_ - at_;
            path.append(start, piece);
            at_ += piece;
            if (path.size() > tagwire::kLongestPath)
                return false;
            if (nul) {
                ++at_;
                return true;
            }
            if (!fill())
                return false;
        }
    }

    // Whether another request is already here or on its way.
    bool waiting() const
    {
        if (at_ < end_)
            return true;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        return ::poll(&in, 1, 0) > 0;
    }

private:
    bool fill()
    {
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
            if (got < 0 && errno == EINTR)
                continue;
            at_ = 0;
            end_ = got > 0 ? got : 0;
            return got > 0;
        }
    }

    char buffer_[64 * 1024];
    qsizetype at_ = 0;
    qsizetype end_ = 0;
};

// A file whose declared sizes make TagLib ask for gigabytes fails its
// allocation here instead of taking the machine's memory. Address
// sanitizer builds map far more than this for their own bookkeeping.
void limitMemory()
{
#if !defined(__SANITIZE_ADDRESS__)
    constexpr rlim_t kMost = rlim_t(2) * 1024 * 1024 * 1024;
    const rlimit limit{kMost, kMost};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

} // namespace

int main()
{
    limitMemory();
    if (!writeAll(tagwire::kGreeting))
        return 1;
    TagLibReader reader;
    static Requests requests;
    QByteArray path;
    QByteArray answers;
    Clock::time_point held = Clock::now();
    while (requests.next(path)) {
        if (answers.isEmpty())
            held = Clock::now();
        answers += tagwire::answerOf(reader.readTags(path));
        if (!requests.waiting() || Clock::now() - held >= kLongestHold) {
            if (!writeAll(answers))
                return 1;
            answers.clear();
        }
    }
    return writeAll(answers) ? 0 : 1;
}
