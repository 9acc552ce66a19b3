#pragma once

#include <QString>
#include <QUrl>

class PathMapping;

// What the shell opens for a target, as an address: a web address as it
// stands; an archive path ("C:\Musica\a.mp3") as its host file; a bare
// relative name ("aiuto.htm") as a file of the current working folder;
// "notepad " and a file as that file, for the system's editor. An empty
// address when an archive path maps to nothing.
QUrl shellTargetUrl(const PathMapping &paths, const QString &target);
