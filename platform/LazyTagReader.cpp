#include "platform/LazyTagReader.h"

#include "platform/ProgramModule.h"

LazyTagReader::LazyTagReader() = default;

LazyTagReader::~LazyTagReader() = default;

SongTags LazyTagReader::read(const QByteArray &hostPath)
{
    if (!reader_ && loadError_.isEmpty()) {
        QString error;
        auto make = reinterpret_cast<MakeTagReader *>(
            programModuleEntry(QStringLiteral("verlindo-tags"), VERLINDO_STRINGIFY(VERLINDO_TAGS_MODULE_ENTRY), error));
        if (make)
            reader_.reset(make());
        else
            loadError_ = QStringLiteral("tag reader not loaded: %1").arg(error);
    }
    return reader_ ? reader_->read(hostPath) : SongTags();
}
