#pragma once

#include "platform/TextEditor.h"

#include <QString>
#include <QUrl>

#include <optional>

class PathMapping;

// What the shell opens for a target, as an address: a web address as a QUrl
// reads it (webAddressCommand hands an http or https one on unescaped); an
// archive path ("C:\Musica\a.mp3") as its host file; a bare relative name
// ("aiuto.htm") as a file of the current working folder; "notepad " and a
// file as that file, for the system's editor. An empty address when an
// archive path maps to nothing.
QUrl shellTargetUrl(const PathMapping &paths, const QString &target);

// The command that hands the desktop an http or https address with a host
// exactly as it stands, character for character: the desktop's opener
// (`opener`, a name looked for on the PATH or a path) with the address as its
// one argument. A QUrl would escape some of the address's characters ("|" to
// "%7C"). Nothing for any other target, or when there is no such opener.
std::optional<ProgramCommand> webAddressCommand(const QString &target,
                                                const QString &opener = QStringLiteral("xdg-open"));
