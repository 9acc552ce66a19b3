#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

class Archive;

// Tells the main window when another program (a script, another window,
// another machine) has changed the archive since the window loaded it:
// config.ini, the data folder or the tags folder. The window does not load
// again by itself: between loads its catalogue stays as it was loaded. It
// looks at every file when a folder says something changed, and every few
// seconds at the folders alone, for what a network share does not say (at
// every file now and then: a list file written in place); the changes this
// program makes itself (Archive::watchOwnChanges) are no news. Once told,
// it tells again at every look until the next load.
class ArchiveWatch : public QObject {
public:
    ArchiveWatch(Archive &archive, std::function<void()> changed, QObject *parent = nullptr);
    ~ArchiveWatch() override;

    // The archive as a load read it (LoadedArchive::stamp) is what the window shows.
    void loaded(const QByteArray &stamp);
    // Looks now, at every file; true when another program changed the
    // archive since the load.
    bool look();
    bool changed() const { return told_; }

private:
    struct Stamps {
        QByteArray quick;
        QByteArray whole;
    };
    Stamps stampsNow() const;
    bool lookAt(bool everyFile);
    void watchFolders();

    Archive &archive_;
    std::function<void()> changed_;
    Stamps shown_;
    Stamps beforeOwnChange_;
    bool told_ = false;
    int quickLooks_ = 0;
    QFileSystemWatcher folders_;
    QTimer settle_;
    QTimer poll_;
};
