// verlindo-tag-reader: the programs' tag reader, a process of its own so that
// a song file that crashes or stalls TagLib takes down this process alone,
// which the program stops, restarts and goes on without (platform/
// ProcessTagReader.h). It reads requests on its standard input and answers
// on its standard output (platform/TagReaderWire.h), until its input ends.

#include "platform/TagLibReader.h"
#include "platform/TagReaderWire.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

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

// The next request: a path up to its NUL. False at the input's end or on
// one too long to be a path.
bool nextPath(std::FILE *in, QByteArray &path)
{
    path.clear();
    for (int c; (c = std::getc(in)) != EOF;) {
        if (c == 0)
            return true;
        if (path.size() >= tagwire::kLongestPath)
            return false;
        path.append(char(c));
    }
    return false;
}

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
    QByteArray path;
    while (nextPath(stdin, path)) {
        if (!writeAll(tagwire::answerOf(reader.readTags(path))))
            return 1;
    }
    return 0;
}
