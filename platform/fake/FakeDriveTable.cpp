/*
 * Builds Drive values for tests; only the CD form sets the final flag and carries a label.
 */
#include "platform/fake/FakeDriveTable.h"

Drive FakeDriveTable::cdDrive(char letter, const QString &hostRoot, const QString &label)
{
    return {QChar::fromLatin1(letter), hostRoot, label, true};
}

Drive FakeDriveTable::folderDrive(char letter, const QString &hostRoot)
{
    return {QChar::fromLatin1(letter), hostRoot, QString(), false};
}
