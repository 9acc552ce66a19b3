#pragma once

#include "platform/Shell.h"

#include <QStringList>

// Records what the program asks the shell to open, in order.
class FakeShell : public IShell {
public:
    void shellOpen(const QString &target) override { opened.append(target); }
    bool openInTextEditor(const QString &hostPath) override
    {
        edited.append(hostPath);
        return hasTextEditor;
    }

    QStringList opened;
    QStringList edited;        // the files given to the text editor
    bool hasTextEditor = true; // false: no editor is found
};
