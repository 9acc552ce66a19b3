#pragma once

#include "store/CollectionKind.h"

#include <QString>

// Where the archive's files are: beside the executable. `root` is a host folder
// path ending in a separator; every other path is built from it.
class ArchivePaths {
public:
    explicit ArchivePaths(QString root);

    // The folder of the running executable.
    static ArchivePaths besideExecutable();

    const QString &root() const { return root_; }
    QString configFile() const;                  // root + "config.ini"
    QString dataFolder() const;                  // root + "data"
    QString dataFile(const QString &name) const; // root + "data/" + name
    QString cdFile(int n) const;                 // "cdfile_" + N + ".dat"
    QString playlistFile(int n) const;           // "plfile_" + N + ".dat"
    // The list file of CD or playlist collection `number` (given as the text
    // that follows "cd" or "pl" in its key).
    QString collectionFile(CollectionKind kind, int number) const;
    QString collectionFile(CollectionKind kind, const QString &number) const;
    // The list file of a collection: CD or playlist `number`, the single
    // songs (File) or the auto-scan folder (Folder).
    QString listFileOf(CollectionKind kind, int number) const;
    QString fileList() const;       // "filelist.dat"
    QString fileTitles() const;     // "filetitle.dat"
    QString autoFolderList() const; // "autfold.dat"
    // The songs' tags, beside config.ini and never in "data": the folder, and
    // the tag file of a list file ("data/cdfile_3.dat" -> "tags/cdfile_3.tags").
    QString tagsFolder() const;
    QString tagFileOf(const QString &listFile) const;
    // The stamps of the auto-scan folder's songs when their tags were read,
    // line for line with "autfold.dat" ("tags/autfold.seen").
    QString folderStampFile() const;
    // What the last scan of the auto-scan folder found in each folder, so
    // that the next one reads again only the folders that changed; beside
    // config.ini, never in "data" (root + "autfold.scan").
    QString folderRecordFile() const;
    // The song files that crashed or stalled the tag reader ("tags/unreadable.lst").
    QString unreadableSongsFile() const;
    // Beside config.ini, never in the data folder: the lock every writer
    // holds, and the journal of a change of several files while it is made
    // (renamed as the change goes on: see store/Journal.h).
    QString lockFile() const;            // root + "verlindo.lock"
    QString journalFile() const;         // root + "verlindo.journal"
    QString readyJournalFile() const;    // root + "verlindo.journal-ready"
    QString finishedJournalFile() const; // root + "verlindo.journal-done"
    // Who holds the archive for a change now (made by that writer alone,
    // gone when it has done), what the last writer left when it had done
    // (readers on other machines tell by it that a change went through
    // them), and the file a writer makes to clear away a writer file whose
    // maker is gone.
    QString writerFile() const;  // root + "verlindo.writer"
    QString writtenFile() const; // root + "verlindo.written"
    QString breakFile() const;   // root + "verlindo.writer-break"

    // Whether `relative` (to the root, with "/") names one of the archive's
    // own files, the only ones a change may touch: config.ini, the auto-scan
    // folder's record ("autfold.scan"), a list file
    // of the data folder ("data/cdfile_12.dat", "data/filelist.dat") and a
    // file of the tags folder beside one ("tags/cdfile_12.tags",
    // "tags/autfold.seen"). Nothing with "..", "." or an empty part, nothing
    // absolute, nothing else.
    static bool isArchiveFile(QStringView relative);

private:
    QString root_;
};
