#pragma once

#include "store/IniFile.h"

class Archive;

// Direct access to the archive's config.ini: every read looks at the file on
// disk at that moment and every write or delete changes the file at once
// (one change of the archive, under its lock), keeping every other line (and
// its bytes) as it was. A missing or unreadable file reads as empty; a write
// creates a missing one.
class DirectIni : public IniWriter {
public:
    explicit DirectIni(Archive &archive);
    ~DirectIni() override;

    QString readString(const QString &section, const QString &key, const QString &def) const override;
    bool keyExists(const QString &section, const QString &key) const override;
    bool sectionExists(const QString &section) const override;
    QStringList keys(const QString &section) const override;
    QStringList entries(const QString &section) const override;

    void deleteKey(const QString &section, const QString &key) override;

protected:
    void storeString(const QString &section, const QString &key, const QString &value) override;

private:
    SnapshotIni load() const;
    Archive &archive_;
};
