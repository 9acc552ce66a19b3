#pragma once

#include "platform/PathMapping.h"
#include "tests/ui/FakeServices.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/ModelRows.h"
#include "tests/support/TempArchive.h"
#include "ui/frmMainUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>
#include <memory>

// The real main window on fake dialogs, shell and file system, over a
// temporary archive; C: is the folder "disk" of the temporary folder and D:
// and E: are CD-ROM drives.
class MainWindowTest : public ::testing::Test, protected FakeServices {
protected:
    MainWindowTest()
    {
        arch.makeFolder(QStringLiteral("disk"));
        drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk"))),
                          FakeDriveTable::cdDrive('D', QString(), QStringLiteral("MUSICA")),
                          FakeDriveTable::cdDrive('E', QString(), QString())});
    }

    // Creates and shows the window, as the program's start does.
    TfrmMain &start()
    {
        window = std::make_unique<TfrmMain>(services());
        window->show();
        return *window;
    }

    QStringList rows() const { return modelRows(*window->lista->model()); }

    void search(const QString &text)
    {
        window->txtSearch->setText(text);
        window->Button5Click();
    }

    std::unique_ptr<TfrmMain> window;
};
