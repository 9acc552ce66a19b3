#include "store/ArchiveSetup.h"

#include "store/Archive.h"

namespace archive {

QByteArray firstRunConfig()
{
    // Each separator line is a lone CR followed by the CR LF that ends every
    // line, so it reads back as two empty lines.
    static const char kLines[] = "\\\\NON MODIFICARE O CANCELLARE QUESTO FILE IN ALCUN MODO.\r\n"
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

void checkFolder(Archive &archive)
{
    archive.makeDataFolder();
}

bool checkConfig(Archive &archive)
{
    // Looked at first without holding the archive alone: a start or a
    // reload that finds config.ini writes nothing and keeps nobody out.
    if (archive.isFile(archive.paths().configFile()))
        return true;
    ArchiveChange change(archive);
    if (change.exists(archive.paths().configFile()))
        return true;
    change.put(archive.paths().configFile(), firstRunConfig());
    change.commit();
    return false;
}

void resetArchive(Archive &archive)
{
    // The settings written afresh rather than deleted, so that the folder is
    // an archive at every moment.
    ArchiveChange change(archive);
    change.put(archive.paths().configFile(), firstRunConfig());
    change.remove(archive.paths().fileTitles());
    change.remove(archive.paths().fileList());
    change.commit();
}

} // namespace archive
