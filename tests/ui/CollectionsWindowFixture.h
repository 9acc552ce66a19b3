#pragma once

#include "platform/PathMapping.h"
#include "tests/ui/FakeServices.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeHostFiles.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/ModelRows.h"
#include "tests/support/TempArchive.h"
#include "ui/Services.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <gtest/gtest.h>

// The collection windows on fake dialogs and shell, over a temporary archive.
class CollectionsWindowTest : public ::testing::Test, protected FakeServices {
protected:

    // The rows of a table model, cells joined by "|".
    static QStringList rowsOf(const QAbstractItemModel *model) { return modelRows(*model); }
};
