#pragma once

#include <QString>

// A module of the program (verlindo-http), loaded from beside
// the program only, with or without an application object, and left loaded
// for the program's life: its code runs what it made. Gives the module's
// entry, or null with `error` saying why.
void *programModuleEntry(const QString &module, const char *entry, QString &error);

#define VERLINDO_STRINGIFY2(name) #name
#define VERLINDO_STRINGIFY(name) VERLINDO_STRINGIFY2(name)
