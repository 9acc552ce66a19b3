/*
 * Locates the running executable's folder, loads a library from there by full path and returns one
 * symbol from it.
 */
#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

// The program's folder; the command line program has no application object.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

} // namespace

void *programModuleEntry(const QString &module, const char *entry, QString &error)
{
    QLibrary library(QDir(programFolder()).filePath(module));
    // resolve() loads the library first; the QLibrary object going out of scope does not unload
    // it.
    void *found = reinterpret_cast<void *>(library.resolve(entry));
    if (!found)
        error = library.errorString();
    return found;
}
