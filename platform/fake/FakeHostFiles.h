#pragma once

#include "platform/HostFiles.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

// The real files, with failures on demand: a rename whose source is in
// `failRenameFrom`, or a removal of a path in `failRemove`, fails and changes
// nothing, as a permission or an I/O error would. Every rename asked is
// recorded, failed or not.
class FakeHostFiles : public IHostFiles {
public:
    QSet<QString> failRenameFrom;
    QSet<QString> failRemove;
    QList<QPair<QString, QString>> renames;

    bool isFile(const QString &hostPath) const override { return system_.isFile(hostPath); }
    bool exists(const QString &hostPath) const override { return system_.exists(hostPath); }
    bool rename(const QString &from, const QString &to) override;
    bool remove(const QString &hostPath) override;

private:
    SystemHostFiles system_;
};
