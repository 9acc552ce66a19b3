#pragma once

#include "platform/Shell.h"

#include <QString>

class PathMapping;

// Opens targets with the desktop's associated programs.
class QtShell : public IShell {
public:
    // `opener` is the program that hands web addresses to the desktop
    // (webAddressCommand); the program keeps xdg-open, a test names its own.
    explicit QtShell(const PathMapping &paths, QString opener = QStringLiteral("xdg-open"));
    void shellOpen(const QString &target) override;
    bool openInTextEditor(const QString &hostPath) override;

private:
    const PathMapping &paths_;
    QString opener_;
};
