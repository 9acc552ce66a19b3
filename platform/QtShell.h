#pragma once

#include "platform/Shell.h"

class PathMapping;

// Opens targets with the desktop's associated programs.
class QtShell : public IShell {
public:
    explicit QtShell(const PathMapping &paths);
    void shellOpen(const QString &target) override;
    bool openInTextEditor(const QString &hostPath) override;

private:
    const PathMapping &paths_;
};
