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

// The bytes a field may not hold as themselves: the C0 controls and DEL. A
// byte of a UTF-8 sequence of more than one byte is never one of them.
bool isControl(unsigned char c)
{
    return (c < 0x20) | (c == 0x7f);
}

bool holdsControl(QByteArrayView field)
{
    // Without an early exit or a branch the loop compiles to vector code, a
    // scan as fast as memchr's; fields are short.
    unsigned char found = 0;
    for (const char c : field)
        found |= isControl(static_cast<unsigned char>(c));
    return found != 0;
}

void appendEscaped(std::string &out, QByteArrayView field)
{
    if (!holdsControl(field)) {
        out.append(field.data(), std::size_t(field.size()));
        return;
    }
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (!isControl(byte)) {
            out += c;
            continue;
        }
        switch (byte) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case 0x1b:
            out += "\\e";
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        }
        }
    }
}

void appendField(std::string &out, QByteArrayView field, bool first)
{
    if (!first)
        out += '\t';
    appendEscaped(out, field);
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
