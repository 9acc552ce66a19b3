#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// What a run of verlindo-cli gave.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built verlindo-cli (or a copy of it at `program`) with the arguments and waits for it to end (a
// minute at the most). The event loop does not run meanwhile: a test that
// serves the program itself waits with its own loop instead.
inline CliRun cli(const QStringList &arguments, const QString &program = QStringLiteral(VERLINDO_CLI_PATH))
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return CliRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
