#include "store/ArchiveSetup.h"

#include "store/ArchivePaths.h"
#include "store/ListFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace archive {

QByteArray firstRunConfig()
{
    // Each separator line is a lone CR followed by the CR LF that ends every
    // line, so it reads back as two empty lines.
    static const char kLines[] =
        "\\\\NON MODIFICARE O CANCELLARE QUESTO FILE IN ALCUN MODO.\r\n"
        "[ESTENSIONI]\r\n"
        "est1=*.mp3\r\n"
        "est2=*.wma\r\n"
        "est3=*.ogg\r\n"
        "\r\r\n"
        "[TITOLI-PLAYLIST]\r\n"
        "\r\r\n"
        "[TITOLI-CD]\r\n"
        "\r\r\n"
        "[TITOLO-FILE]\r\n"
        "IsList=0\r\n"
        "\r\r\n"
        "[ESCLUDI-CD]\r\n"
        "\r\r\n"
        "[ESCLUDI-PLAYLIST]\r\n";
    return QByteArray(kLines, sizeof(kLines) - 1);
}

void checkFolder(const ArchivePaths &paths)
{
    const QString folder = paths.dataFolder();
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
}

bool checkConfig(const ArchivePaths &paths)
{
    const QString config = paths.configFile();
    if (QFileInfo::exists(config))
        return true;
    writeFileAtomically(config, firstRunConfig());
    return false;
}

void deleteSettingsFiles(const ArchivePaths &paths)
{
    QFile::remove(paths.configFile());
    QFile::remove(paths.fileTitles());
    QFile::remove(paths.fileList());
}

} // namespace archive
