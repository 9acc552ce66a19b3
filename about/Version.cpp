/*
 * Turns the version numbers that the build sets into a Version and its text.
 */
#include "about/Version.h"

#include "BuildVersion.h"

Version Version::program()
{
    return Version{VERLINDO_VERSION_MAJOR, VERLINDO_VERSION_MINOR};
}

QString Version::text() const
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}
