#pragma once

// What the POSIX forms of the file services share; only platform/ includes it.

#include <QByteArray>

#include <sys/stat.h>
#include <unistd.h>

// Opens the file at `hostPath` (links followed) for reading, only when it is a
// regular file: a FIFO would block the reader for ever and a device such as
// /dev/zero never ends. Anything else is refused before it is opened, the open
// itself never waits, and the opened descriptor is checked again, so nothing
// swapped in between is read. The descriptor (close-on-exec, blocking reads),
// or -1; `info` gets the file's status.
int openRegularFileForReading(const QByteArray &hostPath, struct stat &info);

// Writes all of `size` bytes, through interruptions; false on an error.
bool writeAll(int fd, const char *data, std::size_t size);

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};
