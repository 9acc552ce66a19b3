#include "platform/LazyTagReader.h"

#include "platform/ProgramModule.h"

LazyTagReader::LazyTagReader() = default;

LazyTagReader::~LazyTagReader() = default;

SongTags LazyTagReader::read(const QByteArray &hostPath)
{
    // The first read may come from the auto-scan folder's check, in a thread
    // of its own, while a window reads too.
    std::call_once(loaded_, [this] {
        QString error;
        auto make = reinterpret_cast<MakeTagReader *>(
            programModuleEntry(QStringLiteral("verlindo-tags"), VERLINDO_STRINGIFY(VERLINDO_TAGS_MODULE_ENTRY), error));
        if (make)
            reader_.reset(make());
        else
            loadError_ = QStringLiteral("tag reader not loaded: %1").arg(error);
    });
    return reader_ ? reader_->read(hostPath) : SongTags();
}
