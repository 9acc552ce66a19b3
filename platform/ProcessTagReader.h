#pragma once

#include "platform/TagReader.h"

#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

// The programs' tag reader: TagLib runs in reader processes of the
// program's own (verlindo-tag-reader, beside the program), one for each
// thread reading at once, so that a song file that crashes or stalls TagLib
// costs that process alone. Each file gets a time limit: a reader that
// stalls on it, or dies, is stopped and the file given up (Failed); the next
// file gets a new reader. The caller never waits on a reader longer than a
// tenth of a second without looking at its stop flag.
class ProcessTagReader : public ITagReader {
public:
    // `program`: the reader's executable; `timeLimit`: the most one file may take.
    explicit ProcessTagReader(QString program, std::chrono::milliseconds timeLimit = std::chrono::seconds(5));
    ~ProcessTagReader() override;
    ProcessTagReader(const ProcessTagReader &) = delete;
    ProcessTagReader &operator=(const ProcessTagReader &) = delete;

    // The reader beside the running program.
    static QString besideProgram();

    SongTags read(const QByteArray &hostPath) override;
    TagReading readTags(const QByteArray &hostPath, const std::atomic<bool> *stop = nullptr) override;
    void readTagsOf(const QList<QByteArray> &hostPaths, TagReading *into,
                    const std::atomic<bool> *stop = nullptr) override;
    // Starts a reader, when none is ready, to tell whether one can run.
    QString problem() override;

private:
    struct Reader;
    enum class Wait { Answered, Stopped, TimedOut, Ended };

    // Reads `hostPaths` from `from` on with one reader, as many as one
    // sending holds; gives where the next round starts.
    qsizetype readRound(const QList<QByteArray> &hostPaths, qsizetype from, TagReading *into,
                        const std::atomic<bool> *stop);
    std::unique_ptr<Reader> take(const std::atomic<bool> *stop);
    std::unique_ptr<Reader> start(const std::atomic<bool> *stop);
    void giveBack(std::unique_ptr<Reader> reader);
    Wait waitForLine(Reader &reader, std::chrono::steady_clock::time_point deadline, const std::atomic<bool> *stop,
                     QByteArray &line);

    const QString program_;
    const std::chrono::milliseconds timeLimit_;
    std::mutex lock_;
    std::vector<std::unique_ptr<Reader>> idle_;
    QString problem_; // the last start's failure
    std::chrono::steady_clock::time_point failedAt_;
};
