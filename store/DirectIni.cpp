#include "store/DirectIni.h"

#include "store/Archive.h"
#include "store/FileError.h"

DirectIni::DirectIni(Archive &archive)
    : archive_(archive)
{
}

DirectIni::~DirectIni() = default;

SnapshotIni DirectIni::load() const
{
    // A file that cannot be read reads as empty, as a missing one; a busy
    // archive is told.
    QByteArray bytes;
    try {
        bytes = archive_.readConfigBytes();
    } catch (const ArchiveBusy &) {
        throw;
    } catch (const FileError &) {
    }
    return SnapshotIni(bytes);
}

QString DirectIni::readString(const QString &section, const QString &key, const QString &def) const
{
    return load().readString(section, key, def);
}

bool DirectIni::keyExists(const QString &section, const QString &key) const
{
    return load().keyExists(section, key);
}
bool DirectIni::sectionExists(const QString &section) const
{
    return load().sectionExists(section);
}
QStringList DirectIni::keys(const QString &section) const
{
    return load().keys(section);
}
QStringList DirectIni::entries(const QString &section) const
{
    return load().entries(section);
}

// A file that exists but cannot be read is not overwritten, since its
// content would be lost: the read under the lock raises.
void DirectIni::storeString(const QString &section, const QString &key, const QString &value)
{
    ArchiveChange change(archive_);
    change.putConfig(withEntry(change.configBytes(), section, key, value));
    change.commit();
}

void DirectIni::deleteKey(const QString &section, const QString &key)
{
    ArchiveChange change(archive_);
    if (!change.exists(change.paths().configFile()))
        return;
    change.putConfig(withoutKey(change.configBytes(), section, key));
    change.commit();
}
