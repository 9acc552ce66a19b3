#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

class Archive;

// Tells the main window when another program (a script, another window,
// another machine) has changed the archive since the window loaded it:
// config.ini, the data folder or the tags folder. The window does not load
// again by itself: between loads its catalogue stays as it was loaded.
//
// Every few seconds it looks at config.ini and the two folders, which any
// change of another Verlindo renames into; now and then, and whenever a
// folder tells of a change, at every file too (a list file written in place),
// in a thread of its own: that is a look at each of 20,000 list files at ten
// million songs. The changes this program makes itself
// (Archive::watchOwnChanges) are no news. Once told, it tells again at every
// look until the next load.
class ArchiveWatch : public QObject {
public:
    ArchiveWatch(Archive &archive, std::function<void()> changed, QObject *parent = nullptr);
    ~ArchiveWatch() override;

    // The archive as a load read it (LoadedArchive::stamp, a quick look) is
    // what the window shows.
    void loaded(const QByteArray &quickStamp);
    // Looks now, at every file, in this thread; true when another program
    // changed the archive since the load.
    bool look();
    bool changed() const { return told_; }

private:
    bool lookQuickly();
    void lookAtEveryFile();
    void tookWholeStamp(const QByteArray &stamp, unsigned generation);
    bool tell();
    void watchFolders();
    void stopLooking();

    Archive &archive_;
    std::function<void()> changed_;
    QByteArray shownQuick_;
    QByteArray shownWhole_; // empty until the first look at every file since the load
    QByteArray quickBeforeOwnChange_;
    bool told_ = false;
    int quickLooks_ = 0;
    unsigned generation_ = 0; // a load or a change of its own makes the looks under way stale
    std::thread looking_;
    std::atomic<bool> lookingNow_{false};
    QFileSystemWatcher folders_;
    QTimer settle_;
    QTimer poll_;
};
