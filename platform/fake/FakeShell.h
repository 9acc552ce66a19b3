#pragma once

#include "platform/Shell.h"

#include <QStringList>

// Records what the program asks the shell to open, in order.
class FakeShell : public IShell {
public:
    void shellOpen(const QString &target) override { opened.append(target); }

    QStringList opened;
};
