#include "tools/cli/Cli.h"

#include "catalogue/Export.h"
#include "importers/FolderTags.h"

#include "platform/HostFiles.h"
#include "platform/LazyTagReader.h"
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "platform/SystemFileSystem.h"

#include <QDir>
#include <optional>

#include <cstdio>
#include <string>

namespace cli {

namespace {

std::string &buffer()
{
    static std::string out;
    return out;
}

void appendField(std::string &out, QByteArrayView field, bool first)
{
    if (!first)
        out += '\t';
    exporting::appendEscaped(out, std::string_view(field.data(), std::size_t(field.size())));
}

void writeOut(std::string &bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    bytes.clear();
}

void endRecord(std::string &out)
{
    out += '\n';
    if (out.size() > (1 << 20))
        flush();
}

} // namespace

Archive &openArchive(const QString &folder)
{
    static SystemHostFiles files;
    static std::optional<Archive> archive;
    archive.emplace(ArchivePaths(QDir(folder).absolutePath()), files);
    if (!archive->exists())
        throw NoArchive(folder);
    return *archive;
}

const IDriveTable &drives()
{
    static const SystemDriveTable table;
    return table;
}

ITagReader &tagReader()
{
    static LazyTagReader reader;
    return reader;
}

LoadedArchive loadWithTags(Archive &archive)
{
    LoadedArchive loaded = loadArchive(archive, mapping());
    if (loaded.settings.autoFolder.scan)
        importers::updateFolderTags(archive, mapping(), tagReader(), loaded.catalogue.get());
    return loaded;
}

void updateFolderTags(Archive &archive)
{
    importers::updateFolderTags(archive, mapping(), tagReader(), nullptr);
}

const PathMapping &mapping()
{
    static const PathMapping paths(drives());
    return paths;
}

IFileSystem &fileSystem()
{
    static SystemFileSystem fs(mapping());
    return fs;
}

void printRecord(std::initializer_list<QByteArrayView> fields)
{
    std::string &out = buffer();
    for (const QByteArrayView &field : fields)
        appendField(out, field, &field == fields.begin());
    endRecord(out);
}

void printFields(const QStringList &fields)
{
    std::string &out = buffer();
    for (qsizetype i = 0; i < fields.size(); ++i)
        appendField(out, fields[i].toUtf8(), i == 0);
    endRecord(out);
}

void print(const QString &line)
{
    printRecord({line.toUtf8()});
}

void flush()
{
    writeOut(buffer());
}

void write(std::string &bytes)
{
    flush(); // what was printed before comes first
    writeOut(bytes);
}

bool Arguments::takeFlag(const QString &flag)
{
    return args_.removeAll(flag) > 0;
}

QString Arguments::takeOption(const QString &option)
{
    const qsizetype at = args_.indexOf(option);
    if (at < 0)
        return QString();
    if (at + 1 >= args_.size())
        throw UsageError();
    const QString value = args_[at + 1];
    args_.remove(at, 2);
    return value;
}

QStringList Arguments::positional(int min, int max) const
{
    for (const QString &arg : args_) {
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError();
    }
    if (args_.size() < min || args_.size() > max)
        throw UsageError();
    return args_;
}

} // namespace cli
