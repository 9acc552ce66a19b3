#pragma once

#include "collections/CollectionEdit.h"
#include "collections/CollectionList.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeHostFiles.h"
#include "tests/support/TempArchive.h"

#include <QDir>
#include <QMap>

#include <gtest/gtest.h>

// A temporary archive for the collection commands, with scripted dialogs and
// the real files behind a failure switch (`archive`).
class CollectionsTest : public ::testing::Test {
protected:
    // A list file of `count` songs, "<name>\<n>.mp3" CR LF each.
    static QByteArray songs(const QByteArray &name, int count)
    {
        QByteArray bytes;
        for (int n = 1; n <= count; ++n)
            bytes += name + '\\' + QByteArray::number(n) + ".mp3\r\n";
        return bytes;
    }

    // Every entry of the data folder with its bytes (a folder as "<folder>"),
    // hidden ones included: what an operation left there.
    QMap<QString, QByteArray> dataFolder() const
    {
        QMap<QString, QByteArray> entries;
        const QDir data(arch.path(QStringLiteral("data")));
        for (const QFileInfo &entry : data.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            entries.insert(entry.fileName(), entry.isDir() ? QByteArray("<folder>") : arch.data(entry.fileName()));
        return entries;
    }

    static collections::RememberedRow row(const QString &kind, const QString &number)
    {
        return {number, kind, QString(), QString(), std::nullopt};
    }

    collections::DeleteOutcome erase(const collections::RememberedRow &r, bool autoScan = false)
    {
        return collections::deleteCollection(archive, dialogs, r, autoScan);
    }

    collections::RetitleOutcome retitle(const collections::RememberedRow &r, bool autoScan = false)
    {
        return collections::retitleCollection(archive, dialogs, r, autoScan);
    }

    // The rows of a new listing, cells joined by "|".
    QStringList listedRows(bool autoScan = false) const
    {
        QStringList out;
        for (const collections::CollectionRow &r : collections::listCollections(arch.archive(), autoScan).rows)
            out << r.cells().join(QLatin1Char('|'));
        return out;
    }

    TempArchive arch;
    FakeDialogs dialogs;
    FakeHostFiles files;
    Archive archive{arch.paths(), files}; // the archive on `files`
};
