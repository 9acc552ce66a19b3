#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A FIFO with no writer, for code that must never wait on one: opening it
// for reading in the usual way, or reading it, blocks until a writer comes.
inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// Watches a FIFO while a test runs code that should return at once. If the
// code is still running after a grace period, it is taken to be stuck on the
// FIFO: a writer then opens and closes it again and again, which lets a
// blocked open or read go on to an empty end, so that the test fails instead
// of hanging. `rescued()` tells whether that was needed.
class FifoWatch {
public:
    explicit FifoWatch(const QString &fifoPath)
        : path_(QFile::encodeName(fifoPath))
        , thread_([this] { watch(); })
    {
    }
    ~FifoWatch() { stop(); }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    // True when the code under watch needed a writer to return.
    bool rescued()
    {
        stop();
        return rescued_;
    }

private:
    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    void watch()
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(2);
        while (!done_ && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(5));
        while (!done_) {
            // Succeeds only while a reader has the FIFO open.
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                rescued_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
    }

    QByteArray path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> rescued_{false};
    std::thread thread_;
};
