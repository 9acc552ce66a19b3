#pragma once

#include <QString>

// Asks the system to open a file, a folder or a web address with its
// associated program. An archive path ("C:\Musica\a.mp3") is mapped to the host;
// a bare relative name ("aiuto.htm") is looked for in the current working
// folder; "http://" and "https://" addresses open in the browser exactly as
// written (a "|" stays "|"). Reports nothing.
class IShell {
public:
    virtual ~IShell() = default;
    virtual void shellOpen(const QString &target) = 0;
    // Opens a file of the archive (a host path) in the system's plain text
    // editor, started as a program with the path as one argument. False when
    // no editor is found.
    virtual bool openInTextEditor(const QString &hostPath) = 0;
};
