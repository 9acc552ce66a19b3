#include "tools/cli/Cli.h"

#include "platform/HostFiles.h"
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

void printBytes(const char *data, std::size_t size)
{
    std::string &out = buffer();
    out.append(data, size);
    if (out.size() > (1 << 20))
        flush();
}

void print(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    printBytes(utf8.constData(), std::size_t(utf8.size()));
    printBytes("\n", 1);
}

void printFields(const QStringList &fields)
{
    print(fields.join(QLatin1Char('\t')));
}

void flush()
{
    std::string &out = buffer();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    out.clear();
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
