#include "platform/LazyTagReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#define VERLINDO_STRINGIFY2(name) #name
#define VERLINDO_STRINGIFY(name) VERLINDO_STRINGIFY2(name)

namespace {

// The program's folder, with or without an application object (the command
// line program has none).
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

} // namespace

LazyTagReader::LazyTagReader() = default;

LazyTagReader::~LazyTagReader() = default;

SongTags LazyTagReader::read(const QByteArray &hostPath)
{
    if (!reader_ && loadError_.isEmpty()) {
        // Beside the program only: the module is part of the installed program.
        QLibrary module(QDir(programFolder()).filePath(QStringLiteral("verlindo-tags")));
        auto make = reinterpret_cast<MakeTagReader *>(module.resolve(VERLINDO_STRINGIFY(VERLINDO_TAGS_MODULE_ENTRY)));
        if (make)
            reader_.reset(make());
        else
            loadError_ = QStringLiteral("tag reader not loaded: %1").arg(module.errorString());
        // The module stays loaded for the program's life: its code reads the tags.
    }
    return reader_ ? reader_->read(hostPath) : SongTags();
}
