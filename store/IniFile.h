#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The configuration file's syntax: "[NAME]" lines open sections; inside a
// section a line with "=" is an entry (key before the first "=", the value the
// rest, unchanged); empty lines and ";" lines are ignored, as is everything
// before the first section. Section names and keys match without regard to
// ASCII case; the first occurrence of a key counts. Integers are decimal, or
// hexadecimal after "0x" or "$"; a value that is not an integer counts as
// missing. Booleans are integers ("1", "0"): non-zero is true.
//
// Both access modes share the reading interface below: the snapshot here,
// direct access to the archive's config.ini in store/DirectIni.h.
class IniReader {
public:
    virtual ~IniReader() = default;

    virtual QString readString(const QString &section, const QString &key, const QString &def) const = 0;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    virtual bool keyExists(const QString &section, const QString &key) const = 0;
    virtual bool sectionExists(const QString &section) const = 0;
    // Keys of a section in file order.
    virtual QStringList keys(const QString &section) const = 0;
    // Entries of a section as key + "=" + value, in file order.
    virtual QStringList entries(const QString &section) const = 0;

    // Counts "prefix1", "prefix2", ... while the key exists (0 when prefix1 is missing).
    int countNumbered(const QString &section, const QString &prefix) const;
};

// The writing interface both access modes share.
// A value is one line of the file: a line break in it (a title pasted with
// one) is written as a blank, so that it can never add lines to the file.
class IniWriter : public IniReader {
public:
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    virtual void deleteKey(const QString &section, const QString &key) = 0;

protected:
    virtual void storeString(const QString &section, const QString &key, const QString &value) = 0;
};

// Parses an integer value: decimal with an optional sign, or hex after "0x"/"$".
std::optional<int> parseIniInteger(const QString &value);

// The bytes a direct write of one key makes of a configuration text: the
// entry's line changed in place, or added after the last entry of its
// section, or a new section at the end; every other byte kept.
QByteArray withEntry(const QByteArray &bytes, const QString &section, const QString &key, const QString &value);
// The same with every line of the key taken out.
QByteArray withoutKey(const QByteArray &bytes, const QString &section, const QString &key);

// Snapshot access: the whole file's text in memory (a missing file gives an
// empty snapshot); reads and writes touch the snapshot only; its
// serialization is what a commit writes as the whole file
// (ArchiveChange::putConfig). Dropping it writes nothing.
class SnapshotIni : public IniWriter {
public:
    explicit SnapshotIni(const QByteArray &bytes = {});
    ~SnapshotIni() override;
    SnapshotIni(SnapshotIni &&other) noexcept;
    SnapshotIni &operator=(SnapshotIni &&other) noexcept;

    QString readString(const QString &section, const QString &key, const QString &def) const override;
    bool keyExists(const QString &section, const QString &key) const override;
    bool sectionExists(const QString &section) const override;
    QStringList keys(const QString &section) const override;
    QStringList entries(const QString &section) const override;

    void deleteKey(const QString &section, const QString &key) override;
    void eraseSection(const QString &section);

    // Sections in first-appearance order (created ones, and erased-then-written
    // ones, at the end); each as "[name]", its lines, one empty line; CR LF
    // line ends. Comments, empty lines and lines before the first section are
    // not written back.
    QByteArray serialize() const;

protected:
    void storeString(const QString &section, const QString &key, const QString &value) override;

private:
    struct Data;
    std::unique_ptr<Data> d_;
};
