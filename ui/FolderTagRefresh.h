#pragma once

#include "importers/FolderTags.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class Archive;
class Catalogue;
class ITagReader;
class PathMapping;

// The auto-scan folder's tags brought up to date after every load, in a
// thread of its own so that the window is in use meanwhile: every song's
// file looked at, the new and changed ones read (the status line counting
// them), then the tags stored and given to the catalogue the load made. A
// new load, or the window closing, stops a check still running; what it
// read is then read again by the next one.
class FolderTagRefresh : public QObject {
public:
    using Status = std::function<void(const QString &)>;
    FolderTagRefresh(Archive &archive, const PathMapping &mapping, ITagReader *reader, Status status,
                     QObject *parent = nullptr);
    ~FolderTagRefresh() override;

    void start(const std::shared_ptr<Catalogue> &catalogue);
    void stop();
    // Waits for a check still running and takes in its outcome at once.
    void wait();

private:
    void showCount(unsigned generation, const QString &text);
    void finish(unsigned generation);

    Archive &archive_;
    const PathMapping &mapping_;
    ITagReader *reader_;
    Status status_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    bool whole_ = false; // the check ran to its end
    unsigned generation_ = 0;
    bool pending_ = false;
    importers::FolderTagCheck check_;
    std::weak_ptr<Catalogue> catalogue_;
};
