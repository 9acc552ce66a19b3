#include "platform/fake/FakeHostFiles.h"

bool FakeHostFiles::rename(const QString &from, const QString &to)
{
    renames.append({from, to});
    return !failRenameFrom.contains(from) && system_.rename(from, to);
}

bool FakeHostFiles::remove(const QString &hostPath)
{
    return !failRemove.contains(hostPath) && system_.remove(hostPath);
}
