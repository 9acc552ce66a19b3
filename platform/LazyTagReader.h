#pragma once

#include "platform/TagReader.h"

#include <QString>

#include <memory>
#include <mutex>

// The programs' tag reader. The reader on TagLib is built as a module beside
// the program, verlindo-tags, and loaded at the first read, so that TagLib is
// not loaded at every start of the program and of every verlindo-cli command.
// Without the module every file gives empty tags, and `loadError` says why.
// Reads may come from several threads.
class LazyTagReader : public ITagReader {
public:
    LazyTagReader();
    ~LazyTagReader() override;

    SongTags read(const QByteArray &hostPath) override;
    const QString &loadError() const { return loadError_; }

private:
    std::once_flag loaded_;
    std::unique_ptr<ITagReader> reader_;
    QString loadError_;
};

// The module's entry: makes its reader. The name the loader looks for.
#define VERLINDO_TAGS_MODULE_ENTRY verlindoMakeTagReader
extern "C" using MakeTagReader = ITagReader * ();
