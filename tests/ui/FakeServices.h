#pragma once

#include "platform/PathMapping.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeTagReader.h"
#include "platform/fake/FakeHostFiles.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/TempArchive.h"
#include "ui/Services.h"

class IHttp;

// A window's platform services, all fakes, over a temporary archive (its
// files behind the failure switches of `files`): the base of the window
// tests' fixtures.
struct FakeServices {
    FakeServices()
        : mapping(drives)
    {
    }

    Services services(IHttp *http = nullptr)
    {
        return Services{dialogs, shell, fs, drives, mapping, archive, http, &tagReader};
    }

    TempArchive arch;
    FakeHostFiles files;
    // A short wait for the lock: nothing else holds it, unless a test does.
    Archive archive{arch.paths(), files, std::chrono::milliseconds(200)};
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    FakeDriveTable drives;
    FakeTagReader tagReader;
    PathMapping mapping;
};
